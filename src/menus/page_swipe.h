#pragma once
#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace bs {
class Button;
class Registry;
}  // namespace bs

// A sideways drag over the level-select screen turns the page: it clicks the arrow a tap
// would, so a swipe starts the same slide and does nothing while one runs or past the last
// page, as the arrows do.
class PageSwipe : public bs::Component {
 public:
  bs::Button* nextButton = nullptr;
  bs::Button* prevButton = nullptr;
  float distance = 110.f;  // reference units a finger travels sideways to turn

  void OnFrame() override;

 private:
  friend void RegisterMenuComponents(bs::Registry& registry);
  bool tracking = false;
  bool turned = false;
  bs::Vec2 start{};
};
