/*
 * Lays one atlas region over a rectangle and appends the textured quads to a draw list. AddSprite
 * flips the texture coordinates first, works out the pieces in the sprite's local space around its
 * pivot, then sends each piece's corners through the affine map to pixels, so rotation and scale
 * act after slicing and tiling. Tiling is tried first, then 9-slicing, and a single stretched quad
 * is what remains.
 */
#include "platform/render/gl/sprite_quads.h"

#include <algorithm>
#include <cmath>

namespace bs::gl {

Affine2 Affine2::operator*(const Affine2& o) const {
  // The right-hand map acts first, so its translation passes through this map's linear part.
  // Translate({10, 0}) * Scale({2, 2}) sends (1, 0) to (12, 0); the other order sends it to (22,
  // 0).
  return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine2 Affine2::Rotate(float degrees) {
  const float r = degrees * kDeg2Rad;
  const float cs = std::cos(r), sn = std::sin(r);
  // With y upward, positive degrees turn counter-clockwise: at 90, (1, 0) goes to (0, 1).
  return {cs, sn, -sn, cs, 0.f, 0.f};
}

RegionUv UvOf(const AtlasRegion& r) {
  // The atlas is uploaded top row first, so the region's top edge is v0.
  return {r.u0, r.v1, r.u1, r.v0};
}

namespace {

void AddPiece(DrawList& out, const Affine2& m, float x0, float y0, float x1, float y1, float u0,
              float v0, float u1, float v1, Color color) {
  // Empty pieces add no quad, as with the middle of a 9-slice whose borders meet.
  if (x1 <= x0 || y1 <= y0) return;
  const Vec2 pos[4] = {m({x0, y0}), m({x1, y0}), m({x1, y1}), m({x0, y1})};
  const Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  out.AddQuad(pos, uv, color);
}

}  // namespace

void AddSprite(DrawList& out, const AtlasRegion& region, const SpriteShape& s,
               const Affine2& m, Color color) {
  RegionUv uv = UvOf(region);
  if (s.flipX) std::swap(uv.u0, uv.u1);
  if (s.flipY) std::swap(uv.v0, uv.v1);
  const float x0 = -s.pivot.x * s.size.x, y0 = -s.pivot.y * s.size.y;
  const float x1 = x0 + s.size.x, y1 = y0 + s.size.y;

  if (s.tile.x > 0.f && s.tile.y > 0.f) {
    // Whole tiles from the bottom-left corner; the last row and column are cut short.
    const int nx = static_cast<int>(std::ceil(s.size.x / s.tile.x - 1e-4f));
    // The small bias stops float noise from adding a sliver: 3.00001 tiles count as 3, while 3.5
    // count as 4.
    const int ny = static_cast<int>(std::ceil(s.size.y / s.tile.y - 1e-4f));
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const float tx0 = x0 + i * s.tile.x, ty0 = y0 + j * s.tile.y;
        const float tx1 = std::min(tx0 + s.tile.x, x1), ty1 = std::min(ty0 + s.tile.y, y1);
        // A cut tile samples the same share of the sprite as it covers, so the texels keep their
        // scale. At 2.5 tiles wide, the third column has fu = 0.5.
        const float fu = (tx1 - tx0) / s.tile.x, fv = (ty1 - ty0) / s.tile.y;
        AddPiece(out, m, tx0, ty0, tx1, ty1, uv.u0, uv.v0, uv.u0 + (uv.u1 - uv.u0) * fu,
                 uv.v0 + (uv.v1 - uv.v0) * fv, color);
      }
    return;
  }

  if (s.border <= 0.f || region.border <= 0) {
    AddPiece(out, m, x0, y0, x1, y1, uv.u0, uv.v0, uv.u1, uv.v1, color);
    return;
  }
  // 9-slice: corners keep their size (shrunk evenly when the rectangle is too small for
  // them), edges stretch one way, the middle both ways.
  const float bx = std::min(s.border, s.size.x * 0.5f);
  const float by = std::min(s.border, s.size.y * 0.5f);
  // The texture inset comes from the region's own border: 8 of 32 pixels is a quarter of the span.
  // It is signed, so on a flipped sprite it still points inward.
  const float du = (uv.u1 - uv.u0) * region.border / static_cast<float>(region.w);
  const float dv = (uv.v1 - uv.v0) * region.border / static_cast<float>(region.h);
  const float xs[4] = {x0, x0 + bx, x1 - bx, x1};
  const float ys[4] = {y0, y0 + by, y1 - by, y1};
  const float us[4] = {uv.u0, uv.u0 + du, uv.u1 - du, uv.u1};
  const float vs[4] = {uv.v0, uv.v0 + dv, uv.v1 - dv, uv.v1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      AddPiece(out, m, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1],
               color);
}

}  // namespace bs::gl
