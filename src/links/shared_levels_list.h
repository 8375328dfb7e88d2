#pragma once
#include <vector>

#include "platform/core/component.h"

namespace bs {
class Button;
class Registry;
class Text;
}  // namespace bs

// The main menu's "Shared levels" page: the levels opened from links, newest first, each with
// its own medals and a Play button that opens it again.
class SharedLevelsList : public bs::Component {
 public:
  std::vector<bs::Text*> rows;
  std::vector<bs::Button*> playButtons;
  bs::Object* empty = nullptr;  // said when there are none

  void OnEnable() override;
  void Play(int row);

 private:
  friend void RegisterSharedLevelsList(bs::Registry& reg);
  int shown = 0;
};

void RegisterSharedLevelsList(bs::Registry& reg);
