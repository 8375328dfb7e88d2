#pragma once
#include <array>
#include <map>
#include <vector>

#include "platform/render/atlas.h"
#include "platform/render/gl/draw_list.h"

namespace bs::gl {

// The pixels of one frame's quads on a framebuffer, each quad clipped to it.
double CoveredPixels(const DrawList& list, int framebufferW, int framebufferH);

// Drops what cannot change a pixel: quads off the framebuffer, quads wholly under a later
// opaque rectangle (a screen's background, a full-screen panel, a floor's tiles together),
// and the parts of upright quads that such rectangles hide (cut into smaller quads that sample
// the same texels where they are drawn), and sprites' fully transparent margins. A software
// rasteriser (a phone browser's fallback, headless chromium) pays for every pixel it fills,
// and a menu stacks several full-screen layers. The picture stays the same: an opaque quad's
// colour replaces whatever is under it, and a transparent texel adds nothing.
class OcclusionCuller {
 public:
  struct Box {
    float x0, y0, x1, y1;
  };
  // The atlas must outlive the culler: its alpha says which sprites are opaque.
  explicit OcclusionCuller(const Atlas& atlas) : atlas_(atlas) {}

  // The quads worth drawing: `list` itself when none is hidden, else `scratch` filled.
  const DrawList& Visible(const DrawList& list, int framebufferW, int framebufferH,
                          DrawList& scratch);
  size_t lastCulled() const { return lastCulled_; }
  // For each quad of the last list returned: whether it is opaque (full tint, every texel it
  // samples opaque), so it may be drawn without blending.
  const std::vector<uint8_t>& opaque() const { return flags_; }

 private:
  // True when every texel the quad's corners may sample (a texel of margin for the filter)
  // is fully opaque.
  bool OpaqueTexels(float u0, float v0, float u1, float v1);
  bool Opaque(const Vertex* q);
  Box Shown(float u0, float v0, float u1, float v1);
  bool Trim(Vertex* q);  // true when it cut the quad down

  const Atlas& atlas_;
  std::map<std::array<float, 4>, bool> opaque_;  // by uv rectangle
  std::map<std::array<float, 4>, Box> shown_;  // by uv rectangle
  std::vector<Box> covers_;  // what they surely cover: the quad less a pixel at inner edges
  // Scratch of one frame, kept so a warm frame allocates little.
  std::vector<Vertex> work_;
  std::vector<std::pair<float, Box>> bySize_;  // the covers by area, biggest first
  std::vector<Box> boxes_, runCover_;
  std::vector<std::vector<Box>> pieceLists_;
  std::vector<char> hidden_, solid_, runHas_, cut_, mix_;
  std::vector<uint8_t> flags_;
  size_t lastCulled_ = 0;
};

}  // namespace bs::gl
