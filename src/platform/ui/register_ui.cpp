/*
 * Describes the UI component types to the registry, giving each a type name and the fields,
 * computed values and operations that scene data and bindings reach by string. Changing a string
 * here breaks the scenes that use it, while the C++ member behind it can be renamed freely. Fields
 * point straight at members, so writing one runs no setter.
 */
#include "platform/ui/register_ui.h"

#include "platform/data/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_element.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace bs {

namespace {
// Text form of a button's visual state, used by the computed "state" below.
const char* VisualName(Button::Visual v) {
  switch (v) {
    case Button::Visual::Pressed:
      return "pressed";
    case Button::Visual::Disabled:
      return "disabled";
    case Button::Visual::Normal:
      break;
  }
  return "normal";
}
}  // namespace

void RegisterUiComponents(Registry& reg) {
  reg.Add<Canvas>("Canvas")
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("letterbox", &Canvas::letterbox);

  reg.Add<RectElement>("RectElement")
      .Field("anchorMin", &RectElement::anchorMin)
      .Field("anchorMax", &RectElement::anchorMax)
      .Field("pivot", &RectElement::pivot)
      .Field("size", &RectElement::size);

  reg.Add<Image>("Image")
      .Field("sprite", &Image::sprite)
      .Field("color", &Image::color)
      .Field("raycastTarget", &Image::raycastTarget)
      .Field("preserveAspect", &Image::preserveAspect);

  reg.Add<Text>("Text")
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("color", &Text::color)
      .Field("alignment", &Text::alignment);

  // "state" has a reader only, since it is derived from interactable and the pressed flag. Click
  // takes no argument, which is the form a registered operation must have for a binding to call
  // it.
  reg.Add<Button>("Button")
      .Field("interactable", &Button::interactable)
      .Field("onClick", &Button::onClick)
      .Field("targetGraphic", &Button::targetGraphic)
      .Field("normalColor", &Button::normalColor)
      .Field("pressedColor", &Button::pressedColor)
      .Field("disabledColor", &Button::disabledColor)
      .Field("pressedSprite", &Button::pressedSprite)
      .Field("disabledSprite", &Button::disabledSprite)
      .Computed("state", "string",
                [](const Button& b) { return Json(VisualName(b.VisualState())); })
      .Op("Click", &Button::Click);

  // Writing "value" alone neither clamps nor notifies; SetValueAndNotify does both and must follow
  // the write. The setters that take a float are not registered, as operations carry no argument.
  reg.Add<Slider>("Slider")
      .Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("value", &Slider::value)
      .Field("wholeNumbers", &Slider::wholeNumbers)
      .Field("interactable", &Slider::interactable)
      .Field("onValueChanged", &Slider::onValueChanged)
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect)
      .Computed("normalizedValue", "float",
                [](const Slider& s) { return Json(s.NormalizedValue()); })
      .Op("SetValueAndNotify", &Slider::SetValueAndNotify);
}

}  // namespace bs
