// The gunman and the enemies, seen from above and facing +y. Both share one
// figure so that a pose reads the same on either side; only colours differ.
#include <cmath>
#include <string>

#include "art/sprites_parts.h"

namespace bs::art {
namespace {

using namespace palette;

// The colours that set one side apart from the other; skin, gun and ink are shared by both.
struct Look {
  Color body, bodyDark, cap;
};

// Positions are in body space, in units with +y forward; Figure applies the angle and then the
// offset. The defaults form the rest pose, which PaintActors uses as it is.
struct Pose {
  P offset{0, 0};
  float angle = 0;  // radians, whole figure
  P rightHand{0.24f, 0.26f}, leftHand{-0.26f, 0.08f};
  P gunFrom{0.24f, 0.26f}, gunTo{0.24f, 0.5f};
  bool gun = true;
  bool feet = false;
  float stride = 0;  // walking: right foot forward when positive
  bool lying = false;
  float flash = 0;  // muzzle flash size in units
  float blood = 0;  // pool radius
  float fade = 0;   // 0 alive colours .. 1 ashen
};

constexpr int kSizePx = 160;  // room for the flash in front of the gun
constexpr float kOutline = 0.028f;

Color Ashen(Color c, float fade) {
  float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  // Even a fade of 1 goes only 55% of the way to grey, so a body keeps some of its side's colour.
  return Mix(c, Color{grey, grey, grey, c.a}, fade * 0.55f);
}

void Flash(Canvas& c, P at, float size) {
  auto burst = [=](P p) {
    P q = p - at;
    // Dividing x by 0.8 narrows the star to 80% of its width.
    return SdStar({q.x / 0.8f, q.y}, 5, size, size * 0.35f);
  };
  // The glow goes down first, then the star, then the pale core, since each later fill covers the
  // one before.
  c.Glow(burst, size * 0.6f, WithAlpha(kYellow, 0.55f));
  c.Fill(burst, kYellow);
  c.Fill([=](P p) { return SdCircle(p - at, size * 0.28f); }, Hex(0xfffbe6));
}

void Figure(Canvas& c, const Look& look, const Pose& pose) {
  // Body space: the pose's own frame before its offset and turn.
  const float ca = std::cos(pose.angle), sa = std::sin(pose.angle);
  // Takes a canvas point back into body space by removing the offset and then undoing the turn.
  // Every shape below is measured through B, so one pose moves the whole figure.
  auto B = [&](P p) {
    P q = p - pose.offset;
    return P{ca * q.x + sa * q.y, -sa * q.x + ca * q.y};
  };
  Color body = Ashen(look.body, pose.fade), dark = Ashen(look.bodyDark, pose.fade);
  Color cap = Ashen(look.cap, pose.fade), skin = Ashen(kSkin, pose.fade);
  Color ink = kInk;

  if (pose.blood > 0) {
    auto pool = [&](P p) {
      P q = B(p) - P{0.02f, -0.12f};
      // The whole number 5 makes the wave meet itself where atan2 jumps from pi to -pi; a fraction
      // would leave a step in the pool's edge.
      float wobble = 0.025f * std::sin(5 * std::atan2(q.y, q.x) + 1.3f);
      return SdEllipse(q, pose.blood * 1.1f, pose.blood) - wobble;
    };
    c.Fill(pool, WithAlpha(kBlood, 0.92f));
  }

  // A lying figure is drawn from its own fixed limbs, with the head towards -y. It ignores the
  // pose's hands, feet and flash, and returns before the standing parts.
  if (pose.lying) {
    auto torso = [&](P p) { return SdCapsule(B(p), {0, 0.08f}, {0, -0.22f}, 0.19f); };
    auto legs = [&](P p) {
      P q = B(p);
      return Union(SdCapsule(q, {0.1f, 0.08f}, {0.14f, 0.5f}, 0.085f),
                   SdCapsule(q, {-0.1f, 0.08f}, {-0.18f, 0.46f}, 0.085f));
    };
    auto arms = [&](P p) {
      P q = B(p);
      return Union(SdCapsule(q, {0.2f, -0.22f}, {0.5f, -0.06f}, 0.06f),
                   SdCapsule(q, {-0.2f, -0.22f}, {-0.46f, -0.42f}, 0.06f));
    };
    auto silhouette = [&](P p) { return Union(Union(torso(p), legs(p)), arms(p)); };
    // The parts are joined before casting the shadow, so it does not get darker where limbs
    // overlap.
    c.Shadow(silhouette, {0.03f, -0.05f}, 0.06f, 0.35f);
    c.Fill(legs, dark, ink, kOutline);
    c.Fill(arms, body, ink, kOutline);
    c.Fill(torso, body, ink, kOutline);
    // These are the far ends of the two arms above; move them together.
    for (P h : {P{0.5f, -0.06f}, P{-0.46f, -0.42f}})
      c.Fill([&](P p) { return SdCircle(B(p) - h, 0.065f); }, skin, ink, kOutline);
    auto head = [&](P p) { return SdCircle(B(p) - P{0, -0.46f}, 0.16f); };
    c.Fill(head, skin, ink, kOutline);
    // Meet keeps the cap inside the head, and its circle is shifted away from the legs so that the
    // rest stays skin.
    c.Fill([&](P p) { return Meet(head(p), SdCircle(B(p) - P{0, -0.52f}, 0.15f)); }, cap);
    if (pose.gun) {
      auto gun = [&](P p) { return SdCapsule(B(p), pose.gunFrom, pose.gunTo, 0.045f); };
      c.Fill(gun, kGun, ink, kOutline);
    }
    return;
  }

  auto shoulders = [&](P p) { return SdBox(B(p), 0.33f, 0.16f, 0.15f); };
  auto armR = [&](P p) { return SdCapsule(B(p), {0.25f, 0.03f}, pose.rightHand, 0.062f); };
  auto armL = [&](P p) { return SdCapsule(B(p), {-0.25f, 0.03f}, pose.leftHand, 0.062f); };
  auto gun = [&](P p) { return SdCapsule(B(p), pose.gunFrom, pose.gunTo, 0.045f); };
  auto head = [&](P p) { return SdCircle(B(p) - P{0, 0.0f}, 0.165f); };
  auto silhouette = [&](P p) {
    float d = Union(shoulders(p), Union(armR(p), armL(p)));
    // The gun adds to the shadow only when it is drawn.
    return pose.gun ? Union(d, gun(p)) : d;
  };

  // From here on parts are painted back to front, and each fill hides what lies under it, so the
  // order of the calls decides what is on top.
  c.Shadow(silhouette, {0.04f, -0.06f}, 0.07f, 0.4f);
  if (pose.feet) {
    float s = pose.stride;
    // at is captured by value because the returned function outlives the call to foot.
    auto foot = [&](P at) { return [&, at](P p) { return SdEllipse(B(p) - at, 0.075f, 0.11f); }; };
    // A stride of 1 puts the right foot at y 0.2 and the left at -0.2; -1 swaps them. The
    // shoulders, painted later, cover the inner part of both.
    c.Fill(foot({0.13f, 0.2f * s}), kGun, ink, kOutline);
    c.Fill(foot({-0.13f, -0.2f * s}), kGun, ink, kOutline);
  }
  if (pose.gun) {
    c.Fill(gun, kGun, ink, kOutline);
    // A glint along the barrel so it reads as metal at small sizes.
    c.Fill(
        [&](P p) {
          // Slightly left of the gun's axis and much thinner, 0.012 against 0.045, so the glint
          // stays within the barrel.
          return SdCapsule(B(p) - P{-0.012f, 0}, pose.gunFrom, pose.gunTo, 0.012f);
        },
        kGunLight);
  }
  c.Fill(armR, dark, ink, kOutline);
  c.Fill(armL, dark, ink, kOutline);
  // Painted after the arms to hide where they join the body.
  c.Fill(shoulders, body, ink, kOutline);
  // Light from the top-left: a soft highlight on the shoulders.
  c.Fill(
      [&](P p) {
        return Meet(shoulders(p), SdCircle(B(p) - P{-0.12f, 0.1f}, 0.2f));
      },
      WithAlpha(Shade(body, 1.35f), 0.6f));
  // The hands come after the gun so that they close over it.
  c.Fill([&](P p) { return SdCircle(B(p) - pose.rightHand, 0.068f); }, skin, ink, kOutline);
  c.Fill([&](P p) { return SdCircle(B(p) - pose.leftHand, 0.068f); }, skin, ink, kOutline);
  c.Fill(head, skin, ink, kOutline);
  // The cap covers the back of the head; the face shows towards +y.
  c.Fill([&](P p) { return Meet(head(p), SdCircle(B(p) - P{0, -0.06f}, 0.15f)); }, cap);
  c.Fill(
      [&](P p) {
        return Meet(head(p), SdCircle(B(p) - P{-0.05f, -0.02f}, 0.06f));
      },
      WithAlpha(Shade(cap, 1.3f), 0.5f));

  if (pose.flash > 0) {
    // The flash is centred 0.6 of its size beyond the gun's tip, 0.072 units for a flash of 0.12.
    // It is turned and then offset, the reverse of B, because Flash works in canvas space.
    P muzzle = Rot(pose.gunTo + P{0, pose.flash * 0.6f}, pose.angle) + pose.offset;
    Flash(c, muzzle, pose.flash);
  }
}

// Brings both hands and the gun to the centre line. The firing and hit poses start from this one.
Pose Aim() {
  Pose p;
  p.rightHand = {0.05f, 0.4f};
  p.leftHand = {-0.06f, 0.36f};
  p.gunFrom = {0.0f, 0.38f};
  p.gunTo = {0.0f, 0.62f};
  return p;
}

void Add(AtlasBuilder& out, const std::string& name, const Look& look, const Pose& pose) {
  // The default pivot is the middle of the canvas, so a pose with no offset has its body origin
  // there.
  Canvas c(kSizePx, kSizePx, kWorldPpu);
  Figure(c, look, pose);
  out.Add(name, c);
}

// Adds three frames under the given prefix, such as player_dead1 to player_dead3: the hit, the
// fall and the body at rest.
void AddDeaths(AtlasBuilder& out, const std::string& prefix, const Look& look) {
  Pose hit = Aim();
  hit.offset = {0, -0.08f};
  hit.angle = 0.35f;
  hit.rightHand = {0.34f, 0.3f};
  hit.leftHand = {-0.36f, 0.26f};
  hit.gunFrom = {0.36f, 0.36f};
  hit.gunTo = {0.5f, 0.52f};
  hit.fade = 0.2f;
  Add(out, prefix + "_dead1", look, hit);

  // Starts from the defaults, so gun is still true and the weapon is drawn lying beyond the right
  // hand.
  Pose down;
  down.lying = true;
  down.offset = {0, -0.06f};
  down.angle = 0.2f;
  down.gunFrom = {0.5f, 0.2f};
  down.gunTo = {0.58f, 0.42f};
  down.blood = 0.16f;
  down.fade = 0.5f;
  Add(out, prefix + "_dead2", look, down);

  // Copying the fallen pose keeps the body in place between the frames; only the pool grows, from
  // 0.16 to 0.36, and the colours fade further.
  Pose still = down;
  still.blood = 0.36f;
  still.fade = 0.8f;
  Add(out, prefix + "_dead3", look, still);
}

}  // namespace

void PaintActors(AtlasBuilder& out) {
  const Look player{kTeal, kTealDark, Hex(0x0f8074)};
  const Look enemy{kRed, kRedDark, Hex(0x8f2020)};

  Add(out, "player_rest", player, Pose{});
  Add(out, "player_aim", player, Aim());
  // Copied from the aim, so the gun does not jump when the flash appears.
  Pose fire = Aim();
  fire.flash = 0.12f;
  Add(out, "player_fire", player, fire);
  AddDeaths(out, "player", player);

  for (int i = 0; i < 2; ++i) {
    Pose walk;
    walk.feet = true;
    walk.stride = i == 0 ? 1.0f : -1.0f;
    // Arms swing against the legs.
    walk.leftHand = {-0.27f, 0.1f + 0.08f * walk.stride};
    // The right hand moves less because it holds the gun: y goes between 0.2 and 0.28, while the
    // left goes between 0.18 and 0.02.
    walk.rightHand = {0.24f, 0.24f - 0.04f * walk.stride};
    // Must follow the hand's final position, or the gun would stay behind when the arm swings.
    walk.gunFrom = walk.rightHand;
    walk.gunTo = walk.rightHand + P{0, 0.24f};
    Add(out, "enemy_walk" + std::to_string(i + 1), enemy, walk);
  }
  Pose shoot = Aim();
  // Added before the flash is set, so the first frame shows the aim alone and the second the shot.
  Add(out, "enemy_shoot1", enemy, shoot);
  shoot.flash = 0.12f;
  Add(out, "enemy_shoot2", enemy, shoot);
  AddDeaths(out, "enemy", enemy);
}

}  // namespace bs::art
