// Menu and HUD pieces. Painted at their natural size on the 1920 x 1080
// reference canvas, so sizes below read as reference pixels.
#include <cmath>

#include "art/sprites_parts.h"

namespace bs::art {
namespace {

using namespace palette;

// Draws the interface sprites by layering filled distance shapes, back to front, on a canvas
// measured in world units, where this constant turns pixel sizes into units. Later fills cover
// earlier ones, so shadows and ink come before faces, and faces before highlights. Stretchable
// pieces pass a slice border to the atlas, which has to contain their rounded corners; the others
// are added without one. PaintInterface runs the painters, which share nothing but the atlas
// builder.
constexpr float kPx = 1.0f / kWorldPpu;

Canvas Square(int side) { return Canvas(side, side, kWorldPpu); }

// Buttons are 9-slices: a face with a darker lip under it, pressed ones sit
// lower without the lip so the press reads as movement.
enum class Press { kUp, kDown, kOff };

// With `pauseBars` the face carries the pause sign and the sprite is a plain one (no 9-slice):
// the HUD's button is drawn as one quad, not a button and an icon over it.
void Button(AtlasBuilder& out, const char* name, Press state, bool pauseBars = false) {
  constexpr int kSide = 96;
  Canvas c = Square(kSide);
  float half = (kSide * 0.5f - 3) * kPx, radius = 22 * kPx, lip = 7 * kPx;
  Color face =
      state == Press::kOff ? Hex(0x4a525c) : (state == Press::kDown ? Shade(kUi, 0.8f) : kUi);
  Color rim = state == Press::kOff ? Hex(0x6a727c) : kUiLight;
  float top = half, bottom = state == Press::kUp ? -half + lip : -half;
  if (state == Press::kDown) top -= 4 * kPx;
  float cy = (top + bottom) / 2, hh = (top - bottom) / 2;
  auto faceSd = [=](P p) { return SdBox(p - P{0, cy}, half, hh, radius); };
  if (state == Press::kUp)
    c.Fill(
        [=](P p) {
          return SdBox(p - P{0, -lip * 0.5f}, half, half - lip * 0.5f, radius);
        },
        Shade(kUi, 0.55f), kInk, 3 * kPx);
  c.FillWith([=](P p) { return faceSd(p) - 3 * kPx; }, [](P) { return kInk; });
  c.FillWith(faceSd,
             [=](P p) { return Mix(Shade(face, 0.9f), face, Clamp01(0.5f + (p.y - cy) / hh)); });
  // A bright rim along the top edge only.
  c.Fill(
      [=](P p) {
        return Meet(faceSd(p), -SdBox(p - P{0, cy - 3 * kPx}, half, hh, radius));
      },
      rim);
  if (pauseBars) {
    auto bars = [=](P p) {
      return Union(SdBox(p - P{-0.1f, cy}, 0.05f, 0.17f, 0.02f),
                   SdBox(p - P{0.1f, cy}, 0.05f, 0.17f, 0.02f));
    };
    c.Fill(bars, Hex(0xffffff), kInk, 3 * kPx);
    out.Add(name, c);
    return;
  }
  if (state == Press::kOff) {
    Canvas faded = Square(kSide);
    // Disabled buttons are see-through as well as grey.
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const float* s = &c.Pixels()[(static_cast<size_t>(y) * kSide + x) * 4];
        if (s[3] <= 0) continue;
        faded.Over(x, y, {s[0] / s[3], s[1] / s[3], s[2] / s[3], 1}, s[3] * 0.75f);
      }
    out.Add(name, faded, 32);
    return;
  }
  out.Add(name, c, 32);
}

void Panel(AtlasBuilder& out) {
  constexpr int kSide = 128;
  Canvas c = Square(kSide);
  float half = (kSide * 0.5f - 2) * kPx;
  auto body = [=](P p) { return SdBox(p, half, half, 28 * kPx); };
  // The inside is the colour the dark fill over the rim made, but opaque: a frame then draws
  // no screen under a menu's panel.
  const Color rim = Hex(0x3d4e61), inside = Hex(0x141c26);
  const float a = 0.94f, b = 0.96f * (1.f - a), all = a + b;
  c.Fill(body, WithAlpha(rim, 0.96f));
  c.Fill([=](P p) { return body(p) + 3 * kPx; },
         {(inside.r * a + rim.r * b) / all, (inside.g * a + rim.g * b) / all,
          (inside.b * a + rim.b * b) / all, 1.f});
  out.Add("panel", c, 40);
}

void Arrow(AtlasBuilder& out, const char* name, float dir) {
  Canvas c = Square(96);
  auto arrow = [=](P p) {
    // Mirrors the sample point rather than the polygon, so the shadow falls to the lower right for
    // both arrows. Use 1 or -1 for dir, as other values would also stretch the shape.
    P q{p.x * dir, p.y};
    P v[] = {{-0.2f, 0}, {0.1f, 0.22f}, {0.1f, -0.22f}};
    return SdPolygon(q, v, 3) - 0.05f;
  };
  c.Shadow(arrow, {0.02f, -0.04f}, 0.04f, 0.5f);
  c.Fill(arrow, Hex(0xf2f5f8), kInk, 4 * kPx);
  out.Add(name, c);
}

void Slider(AtlasBuilder& out) {
  // Rounded bars whose corners fit inside the 9-slice border, so the bar
  // stretches either way without bending its ends.
  constexpr int kW = 64, kH = 32;
  // The 1-pixel margin plus the 11-pixel radius gives the border of 12 passed below; change them
  // together. The inner bars agree: 1 + 2 + 9 = 12.
  const float hw = (kW * 0.5f - 1) * kPx, hh = (kH * 0.5f - 1) * kPx, round = 11 * kPx;
  {
    Canvas c(kW, kH, kWorldPpu);
    c.Fill([=](P p) { return SdBox(p, hw, hh, round); }, Hex(0x3b4b5c));
    c.Fill([=](P p) { return SdBox(p, hw - 2 * kPx, hh - 2 * kPx, round - 2 * kPx); },
           Hex(0x0e141b));
    out.Add("slider_track", c, 12);
  }
  {
    Canvas c(kW, kH, kWorldPpu);
    c.Fill([=](P p) { return SdBox(p, hw, hh, round); }, kTealDark);
    c.FillWith([=](P p) { return SdBox(p, hw - 2 * kPx, hh - 2 * kPx, round - 2 * kPx); },
               [=](P p) { return Mix(kTeal, Shade(kTeal, 1.3f), Clamp01(0.5f + p.y / hh)); });
    out.Add("slider_fill", c, 12);
  }
  {
    Canvas c = Square(56);
    auto knob = [](P p) { return SdCircle(p, 22 * kPx); };
    c.Shadow(knob, {0, -3 * kPx}, 4 * kPx, 0.5f);
    c.FillWith(knob,
               [](P p) { return Mix(Hex(0xc9d2dc), Hex(0xffffff), Clamp01(0.5f + p.y * 4)); });
    c.Fill([](P p) { return SdRing(p, 21 * kPx, 1.5f * kPx); }, Hex(0x8b98a7));
    c.Fill([](P p) { return SdCircle(p, 7 * kPx); }, kTeal);
    out.Add("slider_knob", c);
  }
}

void Lock(AtlasBuilder& out) {
  Canvas c = Square(96);
  auto shackle = [](P p) {
    float arc = SdRing(p - P{0, 0.06f}, 0.15f, 0.04f);
    // The box covers y from -0.26 to 0.06, cutting the ring at its centre line so that just the
    // upper arch remains. The legs reach up to 0.07 and overlap it slightly, leaving no gap.
    return Cut(arc, SdBox(p - P{0, -0.1f}, 0.3f, 0.16f));
  };
  auto legs = [](P p) {
    return Union(SdBox(p - P{0.15f, -0.01f}, 0.04f, 0.08f),
                 SdBox(p - P{-0.15f, -0.01f}, 0.04f, 0.08f));
  };
  auto body = [](P p) { return SdBox(p - P{0, -0.16f}, 0.24f, 0.18f, 0.05f); };
  auto all = [&](P p) { return Union(body(p), Union(shackle(p), legs(p))); };
  c.Shadow(all, {0.02f, -0.04f}, 0.04f, 0.5f);
  c.Fill([&](P p) { return Union(shackle(p), legs(p)); }, Hex(0xb8c2cc), kInk, 4 * kPx);
  // Painted after the shackle because the legs run down to -0.09, well below the body's top at
  // 0.02, and their ends must be hidden.
  c.FillWith(body, [](P p) { return Mix(kGoldDark, kGold, Clamp01(0.5f + (p.y + 0.16f) * 3)); });
  // Inks distances from -5 to 1 pixels, a 6-pixel band lying mostly inside the body's edge.
  c.Fill([&](P p) { return std::fabs(body(p) + 2 * kPx) - 3 * kPx; }, kInk);
  c.Fill(
      [](P p) {
        return Union(SdCircle(p - P{0, -0.12f}, 0.045f),
                     SdBox(p - P{0, -0.2f}, 0.018f, 0.07f, 0.01f));
      },
      kInk);
  out.Add("lock", c);
}

void Medal(AtlasBuilder& out, bool earned) {
  Canvas c = Square(128);
  float r = 58 * kPx;
  auto disc = [=](P p) { return SdCircle(p, r); };
  auto star = [](P p) { return SdStar(p - P{0, -0.02f}, 5, 0.3f, 0.13f) - 0.02f; };
  if (earned) {
    c.Shadow(disc, {0.02f, -0.04f}, 0.05f, 0.5f);
    c.Fill(disc, kGoldDark, kInk, 3 * kPx);
    c.FillWith([=](P p) { return SdCircle(p, r - 7 * kPx); },
               [](P p) { return Mix(kGold, Hex(0xffe58a), Clamp01(0.5f + p.y * 2)); });
    c.Fill(star, Hex(0xfff4c4), kGoldDark, 3 * kPx);
    // Sheen across the upper left.
    c.Fill(
        [=](P p) {
          // The second circle is centred near the disc's upper left edge; intersecting it with the
          // inner face keeps the sheen off the dark rim.
          return Meet(SdCircle(p, r - 7 * kPx), SdCircle(p - P{-0.36f, 0.36f}, 0.3f));
        },
        WithAlpha(Hex(0xffffff), 0.35f));
  } else {
    c.Fill(disc, WithAlpha(Hex(0x4b5968), 0.9f));
    c.Fill([=](P p) { return SdCircle(p, r - 5 * kPx); }, WithAlpha(Hex(0x1d2530), 0.9f));
    // The absolute distance turns the star into a hollow outline 4 pixels wide.
    c.Fill([&](P p) { return std::fabs(star(p)) - 2 * kPx; }, Hex(0x4b5968));
  }
  out.Add(earned ? "medal" : "medal_empty", c);
}

void MedalSlot(AtlasBuilder& out) {
  // Where a medal is still to be won: a pale ring and star with nothing inside, so the slot
  // reads as a place to fill on any button face, not as a hole.
  Canvas c = Square(128);
  float r = 56 * kPx;
  auto star = [](P p) { return SdStar(p - P{0, -0.02f}, 5, 0.3f, 0.13f) - 0.02f; };
  c.Fill([=](P p) { return std::fabs(SdCircle(p, r)) - 4 * kPx; }, WithAlpha(Hex(0xd4dde6), 0.95f));
  c.Fill([&](P p) { return std::fabs(star(p)) - 3 * kPx; }, WithAlpha(Hex(0xd4dde6), 0.8f));
  out.Add("medal_slot", c);
}

void BulletIcon(AtlasBuilder& out) {
  // An upright round for the ammunition row; a black tint turns it into a
  // spent silhouette, so it keeps a strong outline.
  Canvas c(40, 96, kWorldPpu);
  auto casing = [](P p) { return SdBox(p - P{0, -0.12f}, 0.11f, 0.26f, 0.02f); };
  // Keeps the half of the ellipse above y = 0.14, where the casing ends, so the two meet without
  // overlapping.
  auto tip = [](P p) { return Meet(SdEllipse(p - P{0, 0.14f}, 0.105f, 0.3f), -(p.y - 0.14f)); };
  auto rim = [](P p) { return SdBox(p - P{0, -0.37f}, 0.13f, 0.04f, 0.015f); };
  auto all = [&](P p) { return Union(Union(casing(p), tip(p)), rim(p)); };
  // Ink goes under the joined shape grown by 3 pixels, so the outline runs around the whole round
  // and not across the joins between its parts.
  c.Fill([&](P p) { return all(p) - 3 * kPx; }, kInk);
  c.FillWith(casing, [](P p) { return Mix(kGoldDark, kGold, Clamp01(0.6f - p.x * 5)); });
  c.FillWith(rim, [](P p) { return Mix(kGoldDark, kGold, Clamp01(0.5f - p.x * 5)); });
  c.FillWith(tip, [](P p) { return Mix(Hex(0x8a3b1c), Hex(0xe0804a), Clamp01(0.6f - p.x * 5)); });
  out.Add("bullet_icon", c);
}

void BounceIcon(AtlasBuilder& out) {
  // A bullet's path coming down onto a wall and leaving it: what the HUD's figure counts.
  Canvas c = Square(64);
  auto wall = [](P p) { return SdBox(p - P{0, -0.24f}, 0.3f, 0.045f, 0.015f); };
  auto path = [](P p) {
    return Union(SdCapsule(p, P{-0.24f, 0.22f}, P{0, -0.17f}, 0.035f),
                 SdCapsule(p, P{0, -0.17f}, P{0.24f, 0.22f}, 0.035f));
  };
  c.Fill(wall, Hex(0xdde3ea), kInk, 3 * kPx);
  c.Fill(path, kYellow, kInk, 3 * kPx);
  c.Fill([](P p) { return SdCircle(p - P{0.24f, 0.22f}, 0.07f); }, Hex(0xfff4b0), kInk, 3 * kPx);
  out.Add("bounce_icon", c);
}

void HintDot(AtlasBuilder& out) {
  // One dot of a hint's path: pale with a dark ring, faint by its tint, seen on any floor.
  Canvas c = Square(24);
  c.Fill([](P p) { return SdCircle(p, 0.07f); }, Hex(0xfffbe8), kInk, 3 * kPx);
  out.Add("hint_dot", c);
}

void Hand(AtlasBuilder& out) {
  // A pointing hand seen from above; the fingertip is the sprite's centre, where it touches.
  Canvas c = Square(128);
  auto finger = [](P p) { return SdCapsule(p, P{0, -0.04f}, P{0, -0.3f}, 0.075f); };
  auto palm = [](P p) { return SdBox(p - P{0.07f, -0.43f}, 0.16f, 0.15f, 0.08f); };
  auto thumb = [](P p) { return SdCapsule(p, P{-0.1f, -0.36f}, P{-0.2f, -0.24f}, 0.055f); };
  auto folded = [](P p) {
    float f = 1e9f;
    for (int i = 0; i < 3; ++i)
      f = Union(f, SdCapsule(p, P{0.08f + 0.07f * i, -0.3f}, P{0.08f + 0.07f * i, -0.36f}, 0.05f));
    return f;
  };
  auto all = [&](P p) { return Union(Union(finger(p), palm(p)), Union(thumb(p), folded(p))); };
  c.Shadow(all, {0.03f, -0.04f}, 0.04f, 0.45f);
  c.Fill(all, kSkin, kInk, 4 * kPx);
  c.Fill([&](P p) { return std::fabs(folded(p)) - 1.5f * kPx; }, Shade(kSkin, 0.7f));
  c.Fill([](P p) { return SdCircle(p - P{0, -0.06f}, 0.035f); }, WithAlpha(Hex(0xffffff), 0.6f));
  out.Add("hand", c);
}

}  // namespace

void PaintInterface(AtlasBuilder& out) {
  Button(out, "button", Press::kUp);
  Button(out, "button_pressed", Press::kDown);
  Button(out, "button_disabled", Press::kOff);
  Button(out, "button_pause", Press::kUp, true);
  Button(out, "button_pause_pressed", Press::kDown, true);
  Panel(out);
  Arrow(out, "arrow_left", 1);
  Arrow(out, "arrow_right", -1);
  Slider(out);
  Lock(out);
  Medal(out, true);
  Medal(out, false);
  MedalSlot(out);
  BulletIcon(out);
  BounceIcon(out);
  Hand(out);
  HintDot(out);
}

}  // namespace bs::art
