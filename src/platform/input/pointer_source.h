#pragma once
#include "platform/input/pointer.h"

namespace bs {

// Where the pointer comes from each frame: a window's mouse, a browser's touches or mouse,
// a script. Every host keeps the same contract, whatever feeds the source:
//
// - The source alone keeps the record of the device: whether the button (or first finger)
//   is down, where it last was, the screen's size in pixels. Device callbacks or the
//   script change that record; nothing else writes it.
// - Once a frame, before the frame runs, the host calls Poll with the time the frame will
//   have and gets the frame's reading by value: held as the frame ends, pressed and
//   released when the button went down or up during it (both for a tap shorter than a
//   frame), the latest position, origin bottom-left.
// - What the game and the UI see is the host's copy of that reading, which a shown advert
//   or consent form may blank (SdkHub::FilterPointer). Blanking the copy never reaches the
//   source's record, so the up of a press an overlay took is still a release.
class PointerSource {
 public:
  virtual ~PointerSource() = default;
  virtual PointerState Poll(double time) = 0;
};

// The record a source keeps, folded from device events in the order they came. Sources
// share it so that a mouse, a touch screen and a script agree on what a press is.
class PointerRecord {
 public:
  // Starts a frame: pressed and released describe only what happens from here on.
  void BeginFrame() {
    state_.pressedThisFrame = false;
    state_.releasedThisFrame = false;
  }
  // One finger cannot press twice: a down while held is a move, an up while up nothing.
  void Down(Vec2 at) {
    state_.screenPosition = at;
    if (!state_.held) state_.pressedThisFrame = true;
    state_.held = true;
  }
  void Up() {
    if (state_.held) state_.releasedThisFrame = true;
    state_.held = false;
  }
  void Up(Vec2 at) {
    state_.screenPosition = at;
    Up();
  }
  void Move(Vec2 at) { state_.screenPosition = at; }
  void SetScreen(int w, int h) {
    state_.screenWidth = w;
    state_.screenHeight = h;
  }
  const PointerState& state() const { return state_; }

 private:
  PointerState state_;
};

}  // namespace bs
