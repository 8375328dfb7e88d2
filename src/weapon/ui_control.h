#pragma once
#include "platform/core/component.h"

namespace bs {
class Image;
class Registry;
class Text;
}  // namespace bs
class GameControl;

// The in-level HUD: level number, bounce limit and six bullet icons, redrawn every frame.
class UIControl : public bs::Component {
 public:
  bs::Text* rebotesMaxText = nullptr;
  bs::Text* levelNumber = nullptr;
  bs::Image* bullet1 = nullptr;
  bs::Image* bullet2 = nullptr;
  bs::Image* bullet3 = nullptr;
  bs::Image* bullet4 = nullptr;
  bs::Image* bullet5 = nullptr;
  bs::Image* bullet6 = nullptr;

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  friend void RegisterWeaponComponents(bs::Registry& registry);
  GameControl* gCon = nullptr;
};
