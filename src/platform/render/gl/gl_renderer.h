#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/atlas.h"
#include "platform/render/font.h"
#include "platform/render/gl/draw_list.h"
#include "platform/render/gl/occlusion.h"

namespace bs::gl {

// The OpenGL ES 2 side of drawing: one shader, the sprite atlas and the glyph field as two
// textures bound once, and the frame's quads streamed through one buffer. A frame costs one
// draw call per 16384 quads drawn; quads that cannot show are left out. Needs a current ES 2
// context for its whole life, and the atlas it was given.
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
  size_t lastQuadsDrawn() const { return lastQuadsDrawn_; }
  // Screenfuls of pixels the last frame's quads covered.
  double lastScreens() const { return lastScreens_; }
  // Off draws every quad given: the same picture, for comparing.
  void SetCulling(bool on) { culling_ = on; }
  static constexpr size_t kQuadsPerCall = 16384;  // 16-bit indices

 private:
  unsigned program_ = 0, atlasTex_ = 0, fontTex_ = 0, vbo_ = 0, ibo_ = 0;
  int uScreen_ = -1;
  int lastDrawCalls_ = 0;
  size_t lastQuadsDrawn_ = 0;
  double lastScreens_ = 0;
  bool culling_ = true;
  std::unique_ptr<OcclusionCuller> culler_;
  DrawList visible_;
};

}  // namespace bs::gl
