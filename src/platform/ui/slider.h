#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/binding.h"

namespace bs {

class RectElement;

// A horizontal value control, dragged left to right from minValue to maxValue.
// Code sets it with SetValue, which fires onValueChanged only when the value changes.
// Scene data and tools write the "value" field directly; the sim then calls the operation
// SetValueAndNotify, which clamps that value and fires onValueChanged once, as a drag would.
class Slider : public Component {
 public:
  float minValue = 0.f;
  float maxValue = 1.f;
  float value = 0.f;
  bool wholeNumbers = false;
  bool interactable = true;
  std::vector<Binding> onValueChanged;
  // Optional parts kept in step with the value for drawing: the fill's right anchor and
  // the handle's anchors follow the normalized value.
  RectElement* fillRect = nullptr;
  RectElement* handleRect = nullptr;

  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  void SetValueAndNotify();
  float NormalizedValue() const;
  void SetNormalizedValue(float t);  // notifies on change, like SetValue
  float Clamped(float v) const;
  bool dragging() const { return dragging_; }

  void OnDisable() override { dragging_ = false; }
  void OnAnimate(float dt) override { UpdateParts(); }

 private:
  friend struct UiPointerAccess;
  void UpdateParts();
  bool dragging_ = false;
};

}  // namespace bs
