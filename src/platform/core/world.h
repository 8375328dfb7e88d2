#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/scheduler.h"
#include "platform/input/pointer.h"
#include "platform/services/services.h"

namespace bs {

class Registry;
class PhysicsWorld;
class Assets;
class Mixer;
struct DebugLine;
struct CloneMap;

struct WorldSettings {
  float fixedDeltaTime = 0.02f;
  Vec2 gravity{0.f, 0.f};
  // collisionMatrix[a] has bit b set when layers a and b collide.
  uint32_t collisionMatrix[32];
  WorldSettings() {
    for (auto& m : collisionMatrix) m = 0xffffffffu;
  }
};

// Builds a scene's objects into the world: the data layer installs one (JSON scenes).
using SceneLoaderFn =
    std::function<bool(World& world, const SceneEntry& entry, std::string* error)>;

// Everything a running game needs on one thread: objects, the frame loop, scenes, physics.
// The frame order is written once, in Frame(); docs/architecture.md walks it phase by phase.
class World {
 public:
  World(const Registry& registry, Services services);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const Registry& registry() const { return registry_; }
  const Services& services() const { return services_; }
  Services& mutableServices() { return services_; }
  PhysicsWorld& physics() { return *physics_; }
  Assets& assets() { return *assets_; }
  Mixer& mixer() { return *mixer_; }
  void SetMixer(Mixer* m);  // not owned; null restores the built-in null mixer
  Scheduler& scheduler() { return scheduler_; }
  PointerState& pointer() { return pointer_; }
  const PointerState& pointer() const { return pointer_; }
  // The pointer as read this frame, before the UI took a press that began on a control away
  // from pointer() (docs/window.md): gestures over the UI itself read this one.
  const PointerState& uiPointer() const { return uiPointer_; }
  WorldSettings& settings() { return settings_; }
  void ApplySettings(const WorldSettings& s);

  // ---- Objects ----
  // A new object under `parent` (or at the root). It joins the game (creation and enable hooks,
  // if active) when Bring() is called on it or on an ancestor; until then it is being built.
  Object* NewObject(const std::string& name, Object* parent = nullptr);
  // Runs creation then enable hooks for every active object of the hierarchy, in order.
  void Bring(Object* root);
  // Several trees at once (a scene): all of them join before the first creation hook runs.
  void Bring(const std::vector<Object*>& roots);
  // A template: kept by name, never live; Spawn copies it.
  Object* NewTemplate(const std::string& name);
  Object* FindTemplate(const std::string& name) const;
  Object* Spawn(Object* templ, Vec3 position, Quat rotation);
  // A copy of a template that is not live yet (scene loading places copies this way);
  // its references to the template's own parts point at the copy's.
  Object* Instantiate(Object* templ, Object* parent = nullptr);
  void Destroy(Object* o);  // deferred to the end of the frame
  void MarkSurvivesSceneLoads(Object* o);

  Object* FindWithTag(const std::string& tag) const;
  std::vector<Object*> FindAllWithTag(const std::string& tag) const;
  Object* FindByName(const std::string& name) const;
  // Absolute path from a scene root, "A/B/C".
  Object* FindByPath(const std::string& path) const;
  template <class T>
  std::vector<T*> FindAllOfType() const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (c->object().activeInHierarchy())
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }
  // Objects whose placement (moved) or activity, components or switches (changed) were
  // touched since the last call, each once; the marks are cleared. The physics brings only
  // these into Box2D between steps.
  void TakeChanges(std::vector<Object*>& moved, std::vector<Object*>& changed);

  // Live objects (not templates), in creation order; includes inactive ones.
  const std::vector<Object*>& objects() const { return objectOrder_; }
  const std::vector<Component*>& components() const { return components_; }
  // Counts the passes that freed components: a pointer kept from before a change of this
  // number may be stale, one kept since may not.
  uint64_t Removals() const { return removals_; }

  // ---- Time ----
  float Now() const { return static_cast<float>(inStep_ ? stepTime_ : frameTime_); }
  double NowPrecise() const { return inStep_ ? stepTime_ : frameTime_; }
  float DeltaTime() const { return inStep_ ? settings_.fixedDeltaTime : frameDelta_; }
  float FixedDeltaTime() const { return settings_.fixedDeltaTime; }
  uint64_t FrameCount() const { return frameCount_; }
  uint64_t StepCount() const { return stepCount_; }
  bool InPhysicsStep() const { return inStep_; }

  // ---- Scenes ----
  void SetSceneList(SceneList list) { sceneList_ = std::move(list); }
  const SceneList& sceneList() const { return sceneList_; }
  void SetSceneLoader(SceneLoaderFn fn) { sceneLoader_ = std::move(fn); }
  // Both take effect at the end of the current frame. Unknown scenes log an error.
  void LoadScene(int buildIndex);
  void LoadScene(const std::string& name);
  // Loads at once (host start-up, tests). Returns false with a message on failure.
  bool LoadSceneNow(int buildIndex, std::string* error);
  const SceneInfo& ActiveScene() const { return activeScene_; }
  bool SceneLoadPending() const { return pendingLoad_ >= 0; }

  // ---- The frame ----
  // One frame of length dt: input must already be in pointer() (docs/architecture.md).
  void Frame(float dt);
  void Quit();  // runs quit hooks and asks the host to stop
  // Offers the player's Back to the live components that take it, in creation order; false
  // when none did, and the host does what Back does by itself.
  bool Back();
  // A paused world keeps its clock: frames run the UI and scene loads only, so no step,
  // hook, delayed call, sequence or animation moves. Loading a scene ends the pause.
  void SetPaused(bool paused) { paused_ = paused; }
  bool Paused() const { return paused_; }
  // Writes both stores now if anything changed (scene loads, quit).
  void FlushStores();
  bool QuitRequested() const;

  // Systems installed by engine modules for their frame phases (docs/architecture.md says who).
  std::function<void(World&)> pressSystem;                     // pointer phase: press hooks
  std::function<void(World&)> uiPointerSystem;                 // pointer phase, after presses
  std::vector<std::function<void(World&)>> afterFrameSystems;  // end of the frame, before draw
  // A UI event of the next frame that no pointer made (a script's click or slider move): run
  // in the pointer phase right after the UI system's own events, then dropped.
  void QueueUiAction(std::function<void(World&)> action);

  // Debug lines drawn this frame (development aid; drawn only when a flag asks).
  void DrawDebugLine(Vec3 from, Vec3 to, Color color, float duration = 0.f);
  const std::vector<DebugLine>& debugLines() const;

  // Pending-call plumbing for Component.
  int OperationIndex(const Component& c, const std::string& op) const;
  void RunOperation(Component& c, uint32_t op);
  void StartSequence(Component& c, const std::string& name);
  void StopSequences(Component& c, const std::string& name);
  size_t RunningSequences() const;

 private:
  friend class Object;
  void Join(Object* o);
  void JoinComponent(Component* c);
  void CreateComponent(Component* c);
  void RunCreateHooks(Object* o);
  void OnActivated(Object* o);
  void OnDeactivated(Object* o);
  // The frame's phases, in the order Frame() runs them.
  void BeginFrame(float dt);
  void RunDueSteps();
  void RunPendingFirstFrames();
  void RunPointerSystems();
  void RunQueuedUiActions();
  void RunFrameHooks();
  void RunRequestedLoad();
  void EndFrame(float dt);
  void PhysicsStep();
  void RunSequences();
  void Animate(float dt);
  void FlushDestroys();
  void PausedFrame(float dt);
  void DoSceneLoad(int index);
  void RemoveObjectTree(Object* o);
  Object* CloneTree(Object* src, Object* parent, CloneMap& map);
  void CompactComponents();
  // Every reference field that names a part in `gone` becomes null, in the components of
  // the objects that stay (and of the templates, with `templatesToo`).
  void ForgetReferences(const CloneMap& gone, bool templatesToo);
  // The passes over every live component that overrides one hook.
  enum HookList { kStepList, kFrameList, kAnimateList, kQuitList, kLoadedList, kHookLists };
  void JoinHookLists(Component* c);

  const Registry& registry_;
  Services services_;
  WorldSettings settings_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<Assets> assets_;
  std::unique_ptr<Mixer> nullMixer_;
  Mixer* mixer_ = nullptr;
  Scheduler scheduler_;
  PointerState pointer_;
  PointerState uiPointer_;
  SceneList sceneList_;
  SceneLoaderFn sceneLoader_;
  SceneInfo activeScene_;
  int pendingLoad_ = -1;

  std::vector<std::unique_ptr<Object>> owned_;  // live objects and objects being built
  std::vector<Object*> objectOrder_;            // live objects in creation order
  std::vector<Component*> components_;          // live components in creation order
  // For each HookList, the components of components_ whose type overrides that hook, in the
  // same order: a pass walks these, never the whole list.
  std::vector<Component*> hookLists_[kHookLists];
  std::vector<Component*> refHolders_;  // live components whose type has reference fields
  std::vector<Object*> building_;       // see CompactComponents
  std::vector<Component*> firstFramePending_;
  std::vector<Component*> firstFrameSpare_;  // see RunPendingFirstFrames
  std::vector<Object*> destroyQueue_;
  std::vector<std::function<void(World&)>> uiActions_;  // see QueueUiAction
  std::vector<Object*> moved_, changed_;  // see TakeChanges
  std::unordered_map<std::string, std::unique_ptr<Object>> templates_;
  std::vector<std::unique_ptr<Object>> templateParts_;  // template children
  bool componentsDirty_ = false;
  std::unique_ptr<CloneMap> gone_;  // see CompactComponents; kept to reuse its storage

  struct RunningSequence {
    Component* comp;
    int seq;
    SequenceState state;
    double resumeAt;
    uint64_t resumeFrame;
    bool alive;
  };
  std::vector<RunningSequence> sequences_;
  std::vector<DebugLine>* debugLines_;

  uint64_t nextOrder_ = 1;
  double frameTime_ = 0, stepTime_ = 0;
  float frameDelta_ = 0.f;
  bool inStep_ = false;
  uint64_t frameCount_ = 0, stepCount_ = 0;
  bool paused_ = false;
  uint64_t removals_ = 0;
};

}  // namespace bs
