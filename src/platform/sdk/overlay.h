#pragma once
#include <mutex>
#include <string>

#include "platform/input/pointer.h"
#include "platform/math/vec.h"

namespace bs {

// A region of a full-screen overlay in screen fractions: origin bottom-left, 1 = the whole
// width or height. The window host scales these to pixels when it draws.
struct OverlayRect {
  float x = 0.f, y = 0.f, w = 0.f, h = 0.f;
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// The pointer in screen fractions.
Vec2 PointerFraction(const PointerState& p);

// For calls that may refuse: puts the reason where the caller asked for it.
inline bool Refuse(std::string* problem, const std::string& why) {
  if (problem) *problem = why;
  return false;
}

// One full screen, so one overlay at a time: an advert cannot open over the consent form.
class ScreenSlot {
 public:
  bool Claim(const std::string& owner);  // false when someone else holds it
  void Release(const std::string& owner);
  std::string Holder() const;

 private:
  mutable std::mutex mutex_;
  std::string holder_;
};

// A tap on an overlay: pressed and released over the same region. Regions are numbered by
// the caller; -1 is none.
class TapTracker {
 public:
  // The region tapped this frame, or -1. `regionAt` maps a screen fraction to a region.
  template <class RegionAt>
  int Feed(const PointerState& p, RegionAt regionAt) {
    if (p.pressedThisFrame) pressed_ = regionAt(PointerFraction(p));
    if (!p.releasedThisFrame) return -1;
    const int at = regionAt(PointerFraction(p));
    const int tapped = at == pressed_ ? at : -1;
    pressed_ = -1;
    return tapped;
  }
  void Reset() { pressed_ = -1; }

 private:
  int pressed_ = -1;
};

}  // namespace bs
