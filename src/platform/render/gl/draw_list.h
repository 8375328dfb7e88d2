#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/viewport.h"

namespace bs::gl {

// One corner of a quad, in framebuffer pixels (origin bottom-left). `text` picks the glyph
// field instead of the sprite atlas; `smooth` is the half-width of the text edge ramp.
struct Vertex {
  float x, y;
  float u, v;
  uint8_t r, g, b, a;
  float text, smooth;
};

// The quads of one frame in draw order. Built on the CPU with no GL, so tests and
// benchmarks can look at what a frame would draw; the renderer uploads it as it is.
class DrawList {
 public:
  void Clear() { vertices_.clear(); }
  // Corners counter-clockwise from bottom-left, with their texture coordinates.
  void AddQuad(const Vec2 pos[4], const Vec2 uv[4], Color color, bool text = false,
               float smooth = 0.f);
  // Axis-aligned: uv of the bottom-left and top-right corners.
  void AddRect(Rect r, Vec2 uvBottomLeft, Vec2 uvTopRight, Color color, bool text = false,
               float smooth = 0.f);
  void Append(const Vertex* quads, size_t count);

  const std::vector<Vertex>& vertices() const { return vertices_; }
  size_t QuadCount() const { return vertices_.size() / 4; }

 private:
  std::vector<Vertex> vertices_;
};

}  // namespace bs::gl
