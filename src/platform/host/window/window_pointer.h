#pragma once
#include <vector>

#include "platform/input/pointer_source.h"
#include "platform/math/vec.h"

namespace bs {

// The mouse's left button (and, where the platform reports touches as a mouse, the first
// finger) as the game's pointer. Window callbacks queue what happened; Poll turns the queue
// into one frame's state, so a click shorter than a frame is still a press and a release.
class WindowPointer : public PointerSource {
 public:
  // Positions in framebuffer pixels, origin bottom-left.
  void OnButton(bool down, Vec2 position);
  void OnMove(Vec2 position);
  void SetScreen(int w, int h) { screenW_ = w, screenH_ = h; }

  PointerState Poll(double time) override;

 private:
  struct Event {
    bool button;
    bool down;
    Vec2 position;
  };
  std::vector<Event> queue_;
  int screenW_ = 1280, screenH_ = 720;
  PointerRecord record_;
};

}  // namespace bs
