/*
 * Turns shapes into runs of four vertices, kept in the order they were added.
 */
#include "platform/render/gl/draw_list.h"

#include <algorithm>

namespace bs::gl {

namespace {

// Rounds to nearest: 0.5 becomes 128, and values outside 0 to 1 are clamped first.
uint8_t Byte(float f) {
  f = std::clamp(f, 0.f, 1.f);
  return static_cast<uint8_t>(f * 255.f + 0.5f);
}

}  // namespace

void DrawList::AddQuad(const Vec2 pos[4], const Vec2 uv[4], Color color, bool text, float smooth) {
  // The negated test also drops a NaN alpha.
  if (!(color.a > 0.f)) return;  // invisible: not worth a quad
  const uint8_t r = Byte(color.r), g = Byte(color.g), b = Byte(color.b), a = Byte(color.a);
  const float t = text ? 1.f : 0.f;
  for (int i = 0; i < 4; ++i)
    vertices_.push_back({pos[i].x, pos[i].y, uv[i].x, uv[i].y, r, g, b, a, t, smooth});
}

void DrawList::AddRect(Rect r, Vec2 uvBL, Vec2 uvTR, Color color, bool text, float smooth) {
  const Vec2 pos[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
  const Vec2 uv[4] = {uvBL, {uvTR.x, uvBL.y}, uvTR, {uvBL.x, uvTR.y}};
  AddQuad(pos, uv, color, text, smooth);
}

// `count` is in quads, and `quads` must not point into this list's own vertices.
void DrawList::Append(const Vertex* quads, size_t count) {
  vertices_.insert(vertices_.end(), quads, quads + count * 4);
}

}  // namespace bs::gl
