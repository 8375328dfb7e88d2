#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/math/quat.h"
#include "platform/math/vec.h"

namespace bs {

class Object;
class Component;
class World;
class Collider;
struct Collision;
struct SceneInfo;
struct ComponentType;
struct Services;

// What a timed-sequence step asks for before the next one runs.
struct Pause {
  enum class Kind { Seconds, Frame, Done };
  Kind kind = Kind::Done;
  float seconds = 0.f;
  static Pause For(float s) { return {Kind::Seconds, s}; }
  static Pause NextFrame() { return {Kind::Frame, 0.f}; }
  static Pause Done() { return {Kind::Done, 0.f}; }
};

// A sequence's own progress; the component keeps any other locals in its fields.
struct SequenceState {
  int step = 0;
};

// A component's on/off switch: read and written as a bool. A flip tells the world, so the
// physics brings a collider switched back on into Box2D before the next query sees the world.
class Switch {
 public:
  explicit Switch(Component* owner, bool on = true) : owner_(owner), on_(on) {}
  Switch(const Switch&) = delete;
  Switch& operator=(const Switch& o) { return *this = o.on_; }
  Switch& operator=(bool on) {
    if (on != on_) {
      on_ = on;
      Flipped();
    }
    return *this;
  }
  operator bool() const { return on_; }

 private:
  void Flipped();
  Component* owner_;
  bool on_;
};

// The hooks the world walks per-hook lists for; a type's mask says which it overrides, so a
// pass visits only components that have something to do in it.
enum Hook : uint32_t {
  kHookPhysicsStep = 1u << 0,
  kHookFrame = 1u << 1,
  kHookAnimate = 1u << 2,
  kHookQuit = 1u << 3,
  kHookSceneLoaded = 1u << 4,
  kHookTriggerEnter = 1u << 5,
  kHookTriggerExit = 1u << 6,
  kHookCollision = 1u << 7,
  kHookPress = 1u << 8,
  kHookBack = 1u << 9,
  kAllHooks = (1u << 10) - 1,
};

// Base of every component, the engine's own (renderers, colliders) and the game's behaviours.
// Hooks are no-ops unless overridden; the lifecycle rules live in World, and their order is
// written out in docs/architecture.md.
class Component {
 public:
  Component() = default;
  // Copies (spawns) keep the switch and the type, never pending calls or lifecycle state.
  Component(const Component& o) : enabled(this, o.enabled), type_(o.type_), hooks_(o.hooks_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  // Switched-off components get no hooks; their delayed calls and sequences still run.
  Switch enabled{this};

  Object& object() const { return *object_; }
  World& world() const;
  const ComponentType& type() const { return *type_; }

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollision(const Collision& collision) {}
  virtual void OnPress() {}
  // The player's Back (Escape, the phone's back key); true when this component took it.
  virtual bool OnBack() { return false; }
  virtual void OnQuit() {}
  virtual void OnSceneLoaded(const SceneInfo& scene) {}
  // Engine-only: animators advance here, after delayed calls and sequences.
  virtual void OnAnimate(float dt) {}
  // Engine-only: called after this component was copied from a template, before hooks.
  virtual void OnCloned(const Component& original) {}

  // Delayed calls of this component's own operations, by registered name. A delay that is
  // not a number schedules nothing and logs an error; a negative one is overdue and runs at
  // the next pass of delayed calls, an infinite one never runs.
  void ScheduleCall(const std::string& operation, float delaySeconds);
  void CancelCalls(const std::string& operation);
  // The same by an operation's number on this component's type (-1 if it has no such
  // operation), for calls made every step: the name is looked up once.
  int OperationId(const std::string& operation) const;
  void ScheduleCall(int operationId, float delaySeconds);
  void CancelCalls(int operationId);
  int PendingCalls(const std::string& operation) const;
  // Runs a registered operation now (bindings, animation events). False if unknown.
  bool CallOperation(const std::string& operation);
  void StartSequence(const std::string& sequence);
  void StopSequences(const std::string& sequence);

  // Shortcuts used by nearly every behaviour.
  float Now() const;
  float DeltaTime() const;
  Object* FindWithTag(const std::string& tag) const;
  Object* Spawn(Object* templ, Vec3 position, Quat rotation) const;
  void Destroy(Object* target) const;
  const Services& services() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren() const;

  bool Started() const { return started_; }
  inline bool IsLive() const;  // enabled, object active in hierarchy, not being destroyed
  // Whether this component's type overrides the hook (types not declared through the
  // registry count as overriding all of them).
  bool Overrides(Hook h) const { return (hooks_ & h) != 0; }

 private:
  friend class World;
  friend class Object;
  friend class Scheduler;
  friend class Switch;
  Object* object_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool created_ = false;
  bool started_ = false;
  bool firstFramePending_ = false;
  uint32_t hooks_ = kAllHooks;
  uint64_t order_ = 0;
  std::vector<uint32_t> pendingCalls_;  // scheduler slots, for cheap cancel-by-name
  // Operations below 64 that may have pending calls here: a cancel of any other skips the walk.
  uint64_t pendingOps_ = 0;
};

// The hooks T overrides, anywhere between it and Component: an inherited hook's member
// pointer is still Component's.
template <class T>
constexpr uint32_t HooksOf() {
  uint32_t m = 0;
  if (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>) m |= kHookPhysicsStep;
  if (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) m |= kHookFrame;
  if (!std::is_same_v<decltype(&T::OnAnimate), void (Component::*)(float)>) m |= kHookAnimate;
  if (!std::is_same_v<decltype(&T::OnQuit), void (Component::*)()>) m |= kHookQuit;
  if (!std::is_same_v<decltype(&T::OnSceneLoaded), void (Component::*)(const SceneInfo&)>)
    m |= kHookSceneLoaded;
  if (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)>)
    m |= kHookTriggerEnter;
  if (!std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>)
    m |= kHookTriggerExit;
  if (!std::is_same_v<decltype(&T::OnCollision), void (Component::*)(const Collision&)>)
    m |= kHookCollision;
  if (!std::is_same_v<decltype(&T::OnPress), void (Component::*)()>) m |= kHookPress;
  if (!std::is_same_v<decltype(&T::OnBack), bool (Component::*)()>) m |= kHookBack;
  return m;
}

}  // namespace bs
