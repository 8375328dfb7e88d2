#pragma once
#include "platform/input/pointer.h"

namespace bs {

// Where the pointer's state comes from each frame: a mouse, a touch screen or a script.
class PointerSource {
 public:
  virtual ~PointerSource() = default;
  // Called once per frame before the frame runs; `time` is the time the frame will have.
  // Sets held and the screen position, and the pressed and released flags for this frame.
  virtual void Poll(double time, PointerState& state) = 0;
};

}  // namespace bs
