/*
 * Keeps a slider's value inside its range, moves the fill and handle to match, and runs the change
 * bindings. The value and parts are updated first, so a binding reads the new state.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/rect_element.h"

namespace bs {

float Slider::Clamped(float v) const {
  // The range may be reversed, but std::clamp needs lo <= hi; it would also pass NaN through.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

float Slider::NormalizedValue() const {
  const float span = maxValue - minValue;
  return span != 0.f ? std::clamp((value - minValue) / span, 0.f, 1.f) : 0.f;
}

void Slider::SetValue(float v) {
  const float nv = Clamped(v);
  // A held drag calls this each frame; without the test a still pointer would keep notifying.
  if (nv == value) return;
  value = nv;
  UpdateParts();
  InvokeBindings(onValueChanged, world(), *this, "onValueChanged");
}

void Slider::SetValueWithoutNotify(float v) {
  value = Clamped(v);
  UpdateParts();
}

void Slider::SetValueAndNotify() {
  value = Clamped(value);
  UpdateParts();
  InvokeBindings(onValueChanged, world(), *this, "onValueChanged");
}

void Slider::SetNormalizedValue(float t) {
  SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.f, 1.f));
}

void Slider::UpdateParts() {
  const float t = NormalizedValue();
  if (fillRect) fillRect->anchorMax.x = t;
  if (handleRect) handleRect->anchorMin.x = handleRect->anchorMax.x = t;
}

}  // namespace bs
