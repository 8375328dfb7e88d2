#pragma once
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/binding.h"

namespace bs {

class Image;

// A pressable control. The UI pointer system presses it and clicks it when the pointer is
// released over it; Click is also an operation, so scenes and tools can click it by name.
class Button : public Component {
 public:
  enum class Visual { Normal, Pressed, Disabled };

  bool interactable = true;
  std::vector<Binding> onClick;
  Image* targetGraphic = nullptr;  // tinted by state; null = the Image on the same object
  Color normalColor{1.f, 1.f, 1.f, 1.f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  std::string pressedSprite;  // "" keeps the image's own sprite
  std::string disabledSprite;

  // Runs onClick when interactable and live; otherwise nothing.
  void Click();

  bool pressed() const { return pressed_; }
  Visual VisualState() const;
  Color StateTint() const;
  // The sprite the target graphic shows now, given its own.
  const std::string& StateSprite(const std::string& imageSprite) const;
  Image* Graphic() const;

  void OnDisable() override { pressed_ = false; }

 private:
  friend struct UiPointerAccess;
  bool pressed_ = false;
};

}  // namespace bs
