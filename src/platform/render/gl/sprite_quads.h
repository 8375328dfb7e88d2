#pragma once
#include "platform/render/atlas.h"
#include "platform/math/vec.h"
#include "platform/render/gl/draw_list.h"

namespace bs::gl {

// A 2D affine map: p' = (a p.x + c p.y + tx, b p.x + d p.y + ty).
struct Affine2 {
  float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;
  Vec2 operator()(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine2 operator*(const Affine2& o) const;  // this after o
  static Affine2 Translate(Vec2 t) { return {1.f, 0.f, 0.f, 1.f, t.x, t.y}; }
  static Affine2 Scale(Vec2 s) { return {s.x, 0.f, 0.f, s.y, 0.f, 0.f}; }
  static Affine2 Rotate(float degrees);
};

// How one sprite is laid over a rectangle of its own local space.
struct SpriteShape {
  Vec2 size;               // local units
  Vec2 pivot{0.5f, 0.5f};  // fraction of size at the local origin
  float border = 0.f;      // 9-slice inset in local units; 0 stretches the whole sprite
  Vec2 tile{0.f, 0.f};     // > 0: repeat the sprite every tile.x by tile.y local units
  bool flipX = false, flipY = false;
};

// Texture coordinates of a region, bottom-left and top-right, for the atlas size.
struct RegionUv {
  float u0, v0, u1, v1;  // u0/v0 left/bottom, u1/v1 right/top
};
RegionUv UvOf(const AtlasRegion& r);

// Adds the quads of `region` laid out by `shape` and mapped to pixels by `toScreen`:
// one quad, nine for a stretched 9-slice, or a grid of tiles.
void AddSprite(DrawList& out, const AtlasRegion& region, const SpriteShape& shape,
               const Affine2& toScreen, Color color);

}  // namespace bs::gl
