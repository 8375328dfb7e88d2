/*
 * Turns a button's interactable and pressed flags into one visual state, from which the tint and
 * sprite follow, and runs the click bindings. The pressed flag is written by the pointer system
 * through UiPointerAccess.
 */
#include "platform/ui/button.h"

#include "platform/core/object.h"
#include "platform/ui/image.h"

namespace bs {

void Button::Click() {
  if (!interactable || !IsLive()) return;
  InvokeBindings(onClick, world(), *this, "onClick");
}

Button::Visual Button::VisualState() const {
  // Disabled wins over pressed, so a button switched off while held shows as disabled at once.
  if (!interactable) return Visual::Disabled;
  return pressed_ ? Visual::Pressed : Visual::Normal;
}

Color Button::StateTint() const {
  switch (VisualState()) {
    case Visual::Pressed:
      return pressedColor;
    case Visual::Disabled:
      return disabledColor;
    case Visual::Normal:
      break;
  }
  return normalColor;
}

const std::string& Button::StateSprite(const std::string& imageSprite) const {
  const Visual v = VisualState();
  if (v == Visual::Pressed && !pressedSprite.empty()) return pressedSprite;
  if (v == Visual::Disabled && !disabledSprite.empty()) return disabledSprite;
  return imageSprite;
}

Image* Button::Graphic() const { return targetGraphic ? targetGraphic : GetComponent<Image>(); }

}  // namespace bs
