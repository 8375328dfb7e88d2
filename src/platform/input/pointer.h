#pragma once
#include "platform/math/vec.h"

namespace bs {

// The primary pointer (left mouse button or first touch), polled once per frame.
// Screen positions are pixels with the origin at the bottom-left.
struct PointerState {
  bool held = false;
  bool pressedThisFrame = false;
  bool releasedThisFrame = false;
  Vec2 screenPosition{};
  int screenWidth = 1920;
  int screenHeight = 1080;
};

}  // namespace bs
