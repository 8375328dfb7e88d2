#pragma once
#include <vector>

#include "platform/core/component.h"

namespace bs {
class Button;
class Image;
class Object;
class RectElement;
class Registry;
class Text;
}  // namespace bs

// The paged level-select screen: medals and locks from the stored records, arrows that slide
// the button strip one page at a time, and a delayed load per level button.
class LevelManager : public bs::Component {
 public:
  static constexpr int kLevels = 80;
  static constexpr int kPages = 8;

  // Element n - 1 is level n (the fields level1 ... level80, medallasNivel1 ...).
  int level[kLevels] = {};
  std::vector<bs::Image*> medallasNivel[kLevels];
  std::vector<bs::Button*> levelsButtons;
  bs::RectElement* botonesTrans = nullptr;
  bs::Button* nextButton = nullptr;
  bs::Button* prevButton = nullptr;
  bs::Object* next = nullptr;
  bs::Object* prev = nullptr;
  bs::Text* pageText = nullptr;

  void OnFirstFrame() override;
  void OnFrame() override;

  void CallNextPage();
  void CallPrevPage();
  void LoadLevel(int n);  // LoadLevel1 ... LoadLevel80
  void DisableGameObject();

 private:
  friend void RegisterMenuComponents(bs::Registry& registry);

  void CargaL(int n);  // CargaL1 ... CargaL80
  bs::Pause NextPage(bs::SequenceState& s);
  bs::Pause PrevPage(bs::SequenceState& s);
  bs::Pause Slide(bs::SequenceState& s, float direction);
  void PlaceStrip();

  int currentPage = 1;
  bool levelsButtonsMoving = false;
  // The slide in progress.
  float slideStartX = 0.f;
  float slideOffset = 0.f;
};
