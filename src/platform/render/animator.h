#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/anim_param.h"
#include "platform/render/animator_controller.h"

namespace bs {

class Assets;
class Object;
class Registry;
class World;

// Plays an AnimatorController (named in Assets) on its object: enters the default state on
// its first animated frame, takes at most one transition per frame, then advances the clip,
// fires the events the playhead crossed and writes the clip's sprite and curves.
class Animator : public Component {
 public:
  std::string controller;  // name of a controller in Assets
  float speed = 1.f;

  // Parameters the controller does not declare are kept but change nothing.
  void SetBool(const std::string& name, bool value);
  // The same, for a caller that sets it every step: `handle` keeps where it is.
  void SetBool(AnimParamHandle& handle, const char* name, bool value);
  bool GetBool(const std::string& name) const;
  // A trigger stays set until a transition uses it or it is reset.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);

  // "" until the first animated frame (or without a controller).
  std::string CurrentStateName() const;
  // Time in the current state over the clip length; grows past 1 (looping clips count loops).
  float NormalizedTime() const;
  float StateTime() const { return static_cast<float>(time_); }
  const AnimatorController* Controller() const { return resolved_; }
  // Every parameter as name -> value, for dumps.
  nlohmann::json ParametersJson() const;

  void OnDisable() override;
  void OnAnimate(float dt) override;
  void OnCloned(const Component& original) override;

 private:
  struct Param {
    std::string name;
    bool value = false;
    bool trigger = false;
  };
  bool Resolve();
  Param* FindParam(const std::string& name);
  const Param* FindParam(const std::string& name) const;
  bool Holds(const AnimTransition& t) const;
  void TakeTransitions();
  void Enter(int state);
  // Events in [from, to), or [from, to] with `withEnd`.
  void FireEvents(double from, double to, bool withEnd = false);
  void ApplyPose();

  std::vector<Param> params_;
  const AnimatorController* resolved_ = nullptr;
  std::string resolvedName_;
  std::vector<int> paramIndex_;  // controller parameter -> index in params_
  int state_ = -1;
  double time_ = 0.0;     // seconds in the current state, not wrapped
  uint32_t entries_ = 0;  // bumped on every state entry, so events can tell the state changed
  bool reportedMissing_ = false;
  std::vector<std::string> reportedOps_;
  // The component a clip's sprite goes to, looked up again whenever the object or its number
  // of components changes (components are only ever added, so the first one found stays first).
  Component* spriteTarget_ = nullptr;
  bool spriteTargetIsImage_ = false;
  const Object* spriteTargetOwner_ = nullptr;
  size_t spriteTargetSeen_ = 0;
  // The object's own graphic for colour, alpha and enabled curves, by the same rule.
  Component* graphic_ = nullptr;
  Color* graphicColor_ = nullptr;
  const Object* graphicOwner_ = nullptr;
  size_t graphicSeen_ = 0;
};

// Parses one controller. `where` starts every error ("animations/enemy.json"); errors name
// the state and key. Event operations must be registered by some component type.
bool ParseAnimatorController(const nlohmann::json& j, const std::string& name,
                             const std::string& where, const Registry& registry,
                             AnimatorController* out, std::string* error);

// Loads every *.json file of `dir` as a controller named after the file (without .json).
bool LoadAnimatorControllers(const std::string& dir, const Registry& registry, Assets& assets,
                             std::string* error);

// After a scene is built: every animator under `root` (or in the world) names a loaded
// controller, and each event operation exists on some component of its object.
bool ValidateAnimators(const Object& root, std::string* error);
bool ValidateAnimators(const World& world, std::string* error);

}  // namespace bs
