#include "platform/host/window/window_pointer.h"

#include "platform/input/pointer.h"

namespace bs {

void WindowPointer::OnButton(bool down, Vec2 position) { queue_.push_back({true, down, position}); }

void WindowPointer::OnMove(Vec2 position) {
  // Only the latest position between two frames matters.
  if (!queue_.empty() && !queue_.back().button) {
    queue_.back().position = position;
    return;
  }
  queue_.push_back({false, false, position});
}

void WindowPointer::Poll(double, PointerState& state) {
  state.pressedThisFrame = false;
  state.releasedThisFrame = false;
  state.screenWidth = screenW_;
  state.screenHeight = screenH_;
  for (const Event& e : queue_) {
    state.screenPosition = e.position;
    if (!e.button) continue;
    if (e.down && !state.held) {
      state.pressedThisFrame = true;
      state.held = true;
    } else if (!e.down && state.held) {
      state.releasedThisFrame = true;
      state.held = false;
    }
  }
  queue_.clear();
}

}  // namespace bs
