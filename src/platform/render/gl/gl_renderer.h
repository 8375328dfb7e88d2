#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/atlas.h"
#include "platform/render/font.h"
#include "platform/render/gl/draw_list.h"

namespace bs::gl {

// The OpenGL ES 2 side of drawing: one shader, the sprite atlas and the glyph field as two
// textures bound once, and the frame's quads streamed through one buffer. A frame costs one
// draw call per 16384 quads. Needs a current ES 2 context for its whole life.
class GlRenderer {
 public:
  GlRenderer() = default;
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Compiles the shader and uploads both textures. False with the GL's own words.
  bool Init(const Atlas& atlas, const Font& font, std::string* error);
  void Draw(const DrawList& list, int framebufferW, int framebufferH);
  // Reads the framebuffer back, top row first, RGBA.
  std::vector<uint8_t> ReadPixels(int w, int h) const;

  int lastDrawCalls() const { return lastDrawCalls_; }
  static constexpr size_t kQuadsPerCall = 16384;  // 16-bit indices

 private:
  unsigned program_ = 0, atlasTex_ = 0, fontTex_ = 0, vbo_ = 0, ibo_ = 0;
  int uScreen_ = -1;
  int lastDrawCalls_ = 0;
};

}  // namespace bs::gl
