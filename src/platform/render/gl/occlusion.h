#pragma once
#include <array>
#include <map>
#include <vector>

#include "platform/render/atlas.h"
#include "platform/render/gl/draw_list.h"

namespace bs::gl {

// Drops the quads that cannot change a pixel: those off the framebuffer, and those wholly
// under a later opaque rectangle (a screen's background, a full-screen panel). A software
// rasteriser (a phone browser's fallback, headless chromium) pays for every blended pixel,
// and a menu stacks several full-screen layers. The picture is the same to the bit: an opaque
// quad's colour replaces whatever is under it whatever blending is on.
class OcclusionCuller {
 public:
  // The atlas must outlive the culler: its alpha says which sprites are opaque.
  explicit OcclusionCuller(const Atlas& atlas) : atlas_(atlas) {}

  // The quads worth drawing: `list` itself when none is hidden, else `scratch` filled.
  const DrawList& Visible(const DrawList& list, int framebufferW, int framebufferH,
                          DrawList& scratch);
  size_t lastCulled() const { return lastCulled_; }

 private:
  // True when every texel the quad's corners may sample (a texel of margin for the filter)
  // is fully opaque.
  bool OpaqueTexels(float u0, float v0, float u1, float v1);

  const Atlas& atlas_;
  std::map<std::array<float, 4>, bool> opaque_;  // by uv rectangle
  struct Cover {
    size_t quad;
    float x0, y0, x1, y1;  // what it surely covers: the quad less a pixel at inner edges
  };
  std::vector<Cover> covers_;
  std::vector<char> hidden_;
  size_t lastCulled_ = 0;
};

}  // namespace bs::gl
