#pragma once
#include "platform/math/vec.h"

namespace bs {

// A screen-space rectangle in pixels, origin bottom-left.
struct Rect {
  float x = 0.f, y = 0.f, w = 0.f, h = 0.f;
  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  bool operator==(const Rect&) const = default;
};

// The game is composed for 16:9; other screens get bars rather than a different view.
inline constexpr float kViewAspect = 16.f / 9.f;

// The largest 16:9 rectangle centred in a screen of the given size.
Rect LetterboxViewport(int screenW, int screenH);

}  // namespace bs
