#include "platform/render/gl/occlusion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bs::gl {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Only big rectangles are worth testing the quads before them against.
constexpr float kMinCoverShare = 1.f / 16.f;
constexpr size_t kMaxCovers = 16;
constexpr size_t kMaxRemembered = 256;

struct Box {
  float x0, y0, x1, y1;
};

Box Bounds(const Vertex* q) {
  Box b{q[0].x, q[0].y, q[0].x, q[0].y};
  for (int i = 1; i < 4; ++i) {
    b.x0 = std::min(b.x0, q[i].x);
    b.y0 = std::min(b.y0, q[i].y);
    b.x1 = std::max(b.x1, q[i].x);
    b.y1 = std::max(b.y1, q[i].y);
  }
  return b;
}

// A sprite quad at full tint whose corners are the corners of its bounding box.
bool SolidRect(const Vertex* q, const Box& b) {
  if (!(b.x0 < b.x1 && b.y0 < b.y1)) return false;
  int corners = 0;
  for (int i = 0; i < 4; ++i) {
    if (q[i].text != 0.f || q[i].a != 255) return false;
    const bool left = q[i].x == b.x0, right = q[i].x == b.x1;
    const bool bottom = q[i].y == b.y0, top = q[i].y == b.y1;
    if (!(left || right) || !(bottom || top)) return false;
    corners |= 1 << ((right ? 1 : 0) + (top ? 2 : 0));
  }
  return corners == 15;
}

}  // namespace

bool OcclusionCuller::OpaqueTexels(float u0, float v0, float u1, float v1) {
  const std::array<float, 4> key{u0, v0, u1, v1};
  if (auto it = opaque_.find(key); it != opaque_.end()) return it->second;
  bool solid = atlas_.width > 0 && atlas_.height > 0 &&
               atlas_.rgba.size() == size_t(atlas_.width) * atlas_.height * 4;
  if (solid) {
    // Rows go down the image as v grows; bilinear filtering reaches a texel beyond.
    auto span = [](float a, float b, int n) {
      const int lo = static_cast<int>(std::floor(std::min(a, b) * n)) - 1;
      const int hi = static_cast<int>(std::floor(std::max(a, b) * n)) + 1;
      return std::pair<int, int>{std::clamp(lo, 0, n - 1), std::clamp(hi, 0, n - 1)};
    };
    const auto [x0, x1] = span(u0, u1, atlas_.width);
    const auto [y0, y1] = span(v0, v1, atlas_.height);
    for (int y = y0; y <= y1 && solid; ++y) {
      const uint8_t* row = atlas_.rgba.data() + (size_t(y) * atlas_.width) * 4;
      for (int x = x0; x <= x1; ++x)
        if (row[x * 4 + 3] != 255) {
          solid = false;
          break;
        }
    }
  }
  // Bounded, should a cover's texture coordinates move every frame.
  if (opaque_.size() >= kMaxRemembered) opaque_.clear();
  opaque_.emplace(key, solid);
  return solid;
}

const DrawList& OcclusionCuller::Visible(const DrawList& list, int w, int h, DrawList& scratch) {
  const size_t n = list.QuadCount();
  const Vertex* v = list.vertices().data();
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const float minCover = fw * fh * kMinCoverShare;
  hidden_.assign(n, 0);
  covers_.clear();
  lastCulled_ = 0;
  // Back to front from the last quad: each quad is tested against the covers drawn after it.
  for (size_t i = n; i-- > 0;) {
    const Vertex* q = v + i * 4;
    const Box b = Bounds(q);
    bool hide = b.x1 <= 0.f || b.y1 <= 0.f || b.x0 >= fw || b.y0 >= fh;
    for (size_t c = 0; !hide && c < covers_.size(); ++c) {
      const Cover& k = covers_[c];
      hide = b.x0 >= k.x0 && b.y0 >= k.y0 && b.x1 <= k.x1 && b.y1 <= k.y1;
    }
    if (hide) {
      hidden_[i] = 1;
      ++lastCulled_;
      continue;
    }
    if (covers_.size() >= kMaxCovers || !SolidRect(q, b)) continue;
    const float cw = std::min(b.x1, fw) - std::max(b.x0, 0.f);
    const float ch = std::min(b.y1, fh) - std::max(b.y0, 0.f);
    if (cw * ch < minCover) continue;
    float u0 = q[0].u, v0 = q[0].v, u1 = q[0].u, v1 = q[0].v;
    for (int k = 1; k < 4; ++k) {
      u0 = std::min(u0, q[k].u);
      v0 = std::min(v0, q[k].v);
      u1 = std::max(u1, q[k].u);
      v1 = std::max(v1, q[k].v);
    }
    if (!OpaqueTexels(u0, v0, u1, v1)) continue;
    // A pixel is surely covered when its centre is inside: a pixel in from an inner edge is,
    // and at the framebuffer's own edges there is no pixel beyond.
    covers_.push_back({i, b.x0 <= 0.f ? -kInf : b.x0 + 1.f, b.y0 <= 0.f ? -kInf : b.y0 + 1.f,
                       b.x1 >= fw ? kInf : b.x1 - 1.f, b.y1 >= fh ? kInf : b.y1 - 1.f});
  }
  if (lastCulled_ == 0) return list;
  scratch.Clear();
  for (size_t i = 0; i < n;) {
    if (hidden_[i]) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < n && !hidden_[end]) ++end;
    scratch.Append(v + i * 4, end - i);
    i = end;
  }
  return scratch;
}

}  // namespace bs::gl
