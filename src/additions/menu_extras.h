#pragma once
#include "platform/core/component.h"

namespace bs {
class Text;
}  // namespace bs

// The main menu's share of the additions: it opens on the level-select screen when the
// pause panel's Levels asked for it, and the statistics screen's "Hints used" line.
class MenuArrival : public bs::Component {
 public:
  bs::Object* home = nullptr;  // hidden to show the level-select screen under it
  void OnFirstFrame() override;
};

class HintsUsedText : public bs::Component {
 public:
  bs::Text* label = nullptr;
  void OnFirstFrame() override;
};
