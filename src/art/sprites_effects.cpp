// Short-lived effects: flashes, sparks, blood. Bright and plain so a particle
// system can tint and scale them.
#include <cmath>

#include "art/sprites_parts.h"

namespace bs::art {
namespace {

using namespace palette;

// Paints four small sprites from distance functions that are negative inside a shape. A painter
// makes its own canvas, lays down a glow or the broad shape, puts the brighter core over it, and
// hands the result to the atlas under a fixed name. No painter reads another's result; they share
// only the atlas builder.
void MuzzleFlash(AtlasBuilder& out) {
  // Points +y from its pivot, which sits at the muzzle.
  constexpr int kW = 48, kH = 60;
  Canvas c(kW, kH, kWorldPpu, 0.5f, 0.12f);
  // Dividing by 0.7 and 1.3 bends distances, so the result is scaled by the smaller factor and
  // never overstates them. The top tip lands at 0.2 + 0.17 * 1.3 = 0.421.
  auto flame = [](P p) {
    P q{p.x / 0.7f, (p.y - 0.2f) / 1.3f};
    return SdStar(q, 7, 0.17f, 0.07f) * 0.7f;
  };
  c.Glow(flame, 0.06f, WithAlpha(kOrange, 0.5f));
  c.Fill(flame, kYellow);
  c.Fill([](P p) { return SdEllipse(p - P{0, 0.14f}, 0.06f, 0.11f); }, Hex(0xfffbe8));
  out.Add("muzzle_flash", c);
}

void Spark(AtlasBuilder& out) {
  Canvas c(14, 38, kWorldPpu);
  auto streak = [](P p) { return SdCapsule(p, {0, -0.12f}, {0, 0.12f}, 0.018f); };
  c.Glow(streak, 0.05f, WithAlpha(kYellow, 0.6f));
  c.Fill(streak, Hex(0xfff6c8));
  out.Add("spark", c);
}

void Blood(AtlasBuilder& out) {
  Canvas c(80, 80, kWorldPpu);
  Rng rng(0xb100d);
  struct Drop {
    P at;
    float r;
  };
  Drop drops[9];
  for (Drop& d : drops) {
    float a = rng.Range(0, 6.2831853f), dist = rng.Range(0.16f, 0.32f);
    d = {{std::cos(a) * dist, std::sin(a) * dist}, rng.Range(0.025f, 0.055f)};
  }
  auto splat = [&](P p) {
    float wobble = 0.02f * std::sin(6 * std::atan2(p.y, p.x));
    float d = SdCircle(p, 0.17f) - wobble;
    for (const Drop& drop : drops) {
      d = Union(d, SdCircle(p - drop.at, drop.r));
      // The neck starts at 40% of the way out, at most 0.128, inside the body's smallest radius of
      // 0.15, so no drop floats free.
      d = Union(d, SdCapsule(p, drop.at * 0.4f, drop.at, drop.r * 0.35f));
    }
    return d;
  };
  c.Fill(splat, kBlood);
  c.Fill([](P p) { return SdCircle(p - P{-0.05f, 0.05f}, 0.07f); }, WithAlpha(Hex(0xd0343a), 0.6f));
  out.Add("blood", c);
}

void Dot(AtlasBuilder& out) {
  Canvas c(16, 16, kWorldPpu);
  c.Glow([](P p) { return SdCircle(p, 0.035f); }, 0.045f, Hex(0xffffff));
  c.Fill([](P p) { return SdCircle(p, 0.035f); }, Hex(0xffffff));
  out.Add("particle_dot", c);
}

}  // namespace

void PaintEffects(AtlasBuilder& out) {
  MuzzleFlash(out);
  Spark(out);
  Blood(out);
  Dot(out);
}

}  // namespace bs::art
