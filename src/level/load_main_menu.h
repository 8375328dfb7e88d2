#pragma once
#include "platform/core/component.h"

namespace bs {
class Registry;
}

// The first scene: shown for a second, then the main menu takes over.
class LoadMainMenu : public bs::Component {
 public:
  void OnFirstFrame() override;

 private:
  friend void RegisterLevelComponents(bs::Registry& registry);
  void CargaMainMenu();
};
