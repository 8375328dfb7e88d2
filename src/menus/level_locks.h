#pragma once
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace bs {
class Registry;
class Text;
}  // namespace bs
class LevelManager;

// What the level-select screen tells beyond its buttons: a lock on every locked level, which
// shakes when tapped and says what opens it; an outline where a medal is still to be won;
// the chapter of the page in view and its medals out of 30. It reads the screen's
// LevelManager and never changes what that sets.
class LevelLocks : public bs::Component {
 public:
  bs::Text* chapterText = nullptr;
  bs::Text* medalsText = nullptr;
  bs::Text* hintText = nullptr;
  std::vector<std::string> chapterNames;  // one per page
  float hintSeconds = 3.f;

  void OnFirstFrame() override;
  void OnFrame() override;
  void HideHint();

 private:
  friend void RegisterMenuComponents(bs::Registry& registry);
  bs::Pause Shake(bs::SequenceState& s);
  int LevelUnder(bs::Object* hit) const;  // 1..80, or 0
  void ShowLooks();
  void EndShake(bool stop);

  LevelManager* manager = nullptr;
  int pressedLocked = 0;  // the locked level a finger went down on
  bs::Vec2 pressedAt{};
  int shaking = 0;  // the level whose tile shakes
  float shakeBaseX = 0.f;
};
