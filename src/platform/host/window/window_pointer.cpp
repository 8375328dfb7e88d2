/*
 * Buffers window callbacks in arrival order and replays them into the pointer record at each poll,
 * so input arriving between two polls shows in the next reading.
 */
#include "platform/host/window/window_pointer.h"

#include "platform/input/pointer.h"

namespace bs {

void WindowPointer::OnButton(bool down, Vec2 position) { queue_.push_back({true, down, position}); }

void WindowPointer::OnMove(Vec2 position) {
  // Only the latest position between two frames matters.
  if (!queue_.empty() && !queue_.back().button) {
    // Only a move at the tail is overwritten, so a move never jumps across a button event.
    queue_.back().position = position;
    return;
  }
  queue_.push_back({false, false, position});
}

PointerState WindowPointer::Poll(double) {
  record_.BeginFrame();
  record_.SetScreen(screenW_, screenH_);
  for (const Event& e : queue_) {
    if (!e.button)
      record_.Move(e.position);
    else if (e.down)
      record_.Down(e.position);
    else
      record_.Up(e.position);
  }
  queue_.clear();
  return record_.state();
}

}  // namespace bs
