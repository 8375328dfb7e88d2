/*
 * Computes star distances by way of a polygon, and runs the painters one after another into a
 * single builder that packs the atlas.
 */
#include <cmath>

#include "art/atlas.h"
#include "art/sprites_parts.h"

namespace bs::art {

float SdStar(P p, int points, float outer, float inner) {
  constexpr float kPi = 3.14159265f;
  P v[32];
  // Outer and inner corners alternate, so sixteen points fill all 32 slots.
  int n = std::min(points, 16) * 2;
  for (int i = 0; i < n; ++i) {
    float a = kPi / 2 + i * kPi / (n / 2);
    float r = (i % 2 == 0) ? outer : inner;
    v[i] = {std::cos(a) * r, std::sin(a) * r};
  }
  return SdPolygon(p, v, n);
}

Atlas BuildGameAtlas() {
  AtlasBuilder builder;
  PaintActors(builder);
  PaintWorld(builder);
  PaintEffects(builder);
  PaintInterface(builder);
  PaintChapters(builder);
  return builder.Pack();
}

}  // namespace bs::art
