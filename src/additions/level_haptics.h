#pragma once
#include "additions/stale_refs.h"
#include "platform/core/component.h"

namespace bs {
class Image;
class Registry;
}  // namespace bs
class GameControl;

// Vibrates on the level's moments, when the Vibration switch is on: a shot and a kill short,
// the gunman's death longer, three medals a pattern. It only watches the counters.
class LevelHaptics : public bs::Component {
 public:
  bs::Image* medal3 = nullptr;  // the level-complete panel's third medal, lit when it pops

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  friend void RegisterAdditionsComponents(bs::Registry& registry);
  void Buzz(std::initializer_list<int> pattern);

  GameControl* gCon = nullptr;
  StaleRefs refs;
  int shots = 0;
  int kills = 0;
  bool died = false;
  bool threeMedals = false;
};

// The Options switch "Vibration": on by default, kept in the additions store.
class VibrationToggle : public bs::Component {
 public:
  bs::Object* label = nullptr;  // its Text reads "Vibration: On" or "Vibration: Off"

  void OnFirstFrame() override;
  void Toggle();

 private:
  void Show();
};

bool VibrationOn(const bs::Services& services);
