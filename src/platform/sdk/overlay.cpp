/*
 * Converts pointer pixels to screen fractions and tracks, by name, who holds the screen.
 */
#include "platform/sdk/overlay.h"

namespace bs {

Vec2 PointerFraction(const PointerState& p) {
  const float w = p.screenWidth > 0 ? static_cast<float>(p.screenWidth) : 1.f;
  // A size of 0 or less divides by 1.
  const float h = p.screenHeight > 0 ? static_cast<float>(p.screenHeight) : 1.f;
  return {p.screenPosition.x / w, p.screenPosition.y / h};
}

bool ScreenSlot::Claim(const std::string& owner) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Claiming again under the holder's own name succeeds.
  if (!holder_.empty() && holder_ != owner) return false;
  holder_ = owner;
  return true;
}

void ScreenSlot::Release(const std::string& owner) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A release by a non-holder changes nothing.
  if (holder_ == owner) holder_.clear();
}

std::string ScreenSlot::Holder() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return holder_;
}

}  // namespace bs
