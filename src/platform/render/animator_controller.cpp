/*
 * Samples clips at a given time and resolves names to indices. Both samplers binary-search for the
 * first entry later than t, so keys and frames must already be sorted by time, and an entry whose
 * time equals t is already in force. The name lookups scan in order and give the first match, or
 * -1.
 */
#include "platform/render/animator_controller.h"

#include <algorithm>

namespace bs {

int AnimCurve::Components() const {
  switch (property) {
    case AnimProperty::LocalPosition:
    case AnimProperty::LocalScale:
      return 3;
    case AnimProperty::Color:
      return 4;
    case AnimProperty::Alpha:
    case AnimProperty::Active:
    case AnimProperty::Enabled:
      return 1;
  }
  return 1;
}

void AnimCurve::Evaluate(float t, float* out) const {
  const int n = Components();
  if (keys.empty()) {
    for (int i = 0; i < n; ++i) out[i] = 0.f;
    return;
  }
  // First key later than t; the pair around t is (next - 1, next).
  auto next = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const AnimKey& k) { return v < k.time; });
  if (next == keys.begin() || next == keys.end()) {
    const AnimKey& k = next == keys.begin() ? keys.front() : keys.back();
    for (int i = 0; i < n; ++i) out[i] = k.value[i];
    return;
  }
  const AnimKey& a = *(next - 1);
  const AnimKey& b = *next;
  const bool stepped = property == AnimProperty::Active || property == AnimProperty::Enabled;
  const float span = b.time - a.time;
  // Here a.time <= t < b.time. Keys of 10 at 0 s and 20 at 2 s give f = 0.25 and the value 12.5 at
  // 0.5 s; a stepped property keeps f at 0 and so holds a's value.
  const float f = stepped || span <= 0.f ? 0.f : (t - a.time) / span;
  for (int i = 0; i < n; ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * f;
}

int AnimClip::FrameAt(float t) const {
  if (frames.empty()) return -1;
  auto next = std::upper_bound(frames.begin(), frames.end(), t,
                               [](float v, const AnimFrame& f) { return v < f.time; });
  // A time before the first frame still shows frame 0, so -1 means only that there are no frames.
  // With frames at 0, 0.1 and 0.2, t = 0.15 finds index 2 and returns 1.
  if (next == frames.begin()) return 0;
  return static_cast<int>(next - frames.begin()) - 1;
}

int AnimatorController::FindState(const std::string& n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(const std::string& n) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return static_cast<int>(i);
  return -1;
}

}  // namespace bs
