#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/math/vec.h"

namespace bs {

// What a curve of a clip drives. Colour, alpha and enabled act on the object's
// SpriteRenderer, else its UI Image, else its Text.
enum class AnimProperty { LocalPosition, LocalScale, Color, Alpha, Active, Enabled };

struct AnimKey {
  float time = 0.f;
  float value[4] = {0.f, 0.f, 0.f, 0.f};  // as many as the property has components
};

// One keyed property. Positions, scales, colours and alpha are interpolated linearly;
// active and enabled hold each key's value until the next one. Before the first key and
// after the last, the nearest key holds.
struct AnimCurve {
  std::string path;  // child object relative to the animator's object; "" = the object itself
  AnimProperty property = AnimProperty::LocalScale;
  std::vector<AnimKey> keys;  // sorted by time
  int Components() const;
  // Writes Components() floats.
  void Evaluate(float t, float* out) const;
};

// A sprite shown from `time` until the next frame.
struct AnimFrame {
  float time = 0.f;
  std::string sprite;
};

// An operation called on the object's components when the playhead crosses `time`.
struct AnimEvent {
  float time = 0.f;
  std::string operation;
};

struct AnimClip {
  float length = 1.f;  // seconds; the loop period
  bool loop = false;
  std::vector<AnimFrame> frames;  // sorted by time
  std::vector<AnimCurve> curves;
  std::vector<AnimEvent> events;  // sorted by time
  // Index into frames of the sprite shown at t, or -1.
  int FrameAt(float t) const;
};

struct AnimState {
  std::string name;
  float speed = 1.f;
  AnimClip clip;
};

struct AnimParameter {
  enum class Kind { Bool, Trigger };
  std::string name;
  Kind kind = Kind::Bool;
  bool defaultValue = false;
};

struct AnimCondition {
  enum class Kind { IsTrue, IsFalse, Trigger };
  int parameter = -1;  // index into the controller's parameters
  Kind kind = Kind::IsTrue;
};

// Transitions are instant: 2D sprite animation has nothing to blend.
struct AnimTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;
  int to = 0;
  std::vector<AnimCondition> conditions;  // all must hold
  bool hasExitTime = false;
  float exitTime = 1.f;              // normalized: 1 = one clip length into the state
  bool canTransitionToSelf = false;  // any-state transitions only
};

// A state machine loaded from content/animations/<name>.json (docs/animation-format.md).
struct AnimatorController {
  std::string name;
  std::vector<AnimParameter> parameters;
  std::vector<AnimState> states;
  // Checked in this order each frame: every any-state transition, then the current
  // state's own, both in file order; the first that holds is taken.
  std::vector<AnimTransition> transitions;
  int defaultState = 0;

  int FindState(const std::string& n) const;
  int FindParameter(const std::string& n) const;
};

}  // namespace bs
