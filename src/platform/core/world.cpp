/*
 * Keeps the objects of a running game and moves them through each frame, from joining to removal.
 * New objects and copies sit in owned_ until Bring gives them their order, enters them in the raw
 * pointer lists and runs their creation hooks. Frame then advances two clocks, frameTime_ by the
 * frame's length and stepTime_ in fixed steps, and runs hooks, delayed calls and sequences against
 * them. Removal has two stages: trees are marked and detached first, and CompactComponents later
 * purges the raw lists, nulls references and frees the memory. Scene loads reuse that path before
 * the loader builds the new scene. Code that calls hooks must expect them to spawn, destroy or
 * switch off objects while a list is being walked.
 */
#include "platform/core/world.h"

#include <algorithm>

#include "platform/audio/mixer.h"
#include "platform/data/assets.h"
#include "platform/data/registry.h"
#include "platform/physics/physics.h"
#include "platform/render/debug_line.h"
#include "platform/services/log.h"
#include "platform/services/quit.h"
#include "platform/storage/additions_store.h"
#include "platform/storage/pref_store.h"

namespace bs {

namespace {

// One pass over a hook list. Components that join during the pass wait for the next one, and
// the bound keeps the pass safe should a hook compact the list.
template <class Ready, class Hook>
void RunPass(const std::vector<Component*>& list, Ready ready, Hook hook) {
  const size_t n = list.size();
  for (size_t i = 0; i < n && i < list.size(); ++i) {
    Component* c = list[i];
    // Readiness is tested right before each hook, so what an earlier hook in the same pass changed
    // already counts.
    if (ready(*c) && c->IsLive()) hook(*c);
  }
}

}  // namespace

namespace {
// Step and due-time comparisons: both sides are sums of the same float steps.
constexpr double kTimeTolerance = 1e-7;

// Visits a parent before its children, which Bring relies on. The child list is walked in place,
// so f must not add or remove children of the tree.
template <class F>
void ForTree(Object* o, F&& f) {
  f(o);
  for (Object* c : o->children()) ForTree(c, f);
}
}  // namespace

// The physics receives this world while the members declared after it are not yet built, so its
// constructor may keep the reference but must not use them. mixer_ can take nullMixer_'s pointer
// because nullMixer_ is declared, and so built, before it.
World::World(const Registry& registry, Services services)
    : registry_(registry),
      services_(services),
      physics_(std::make_unique<PhysicsWorld>(*this)),
      assets_(std::make_unique<Assets>()),
      nullMixer_(std::make_unique<Mixer>()),
      mixer_(nullMixer_.get()),
      gone_(std::make_unique<CloneMap>()),
      debugLines_(new std::vector<DebugLine>()) {
  physics_->Configure(settings_);
}

// The physics hears of each live object while that object still exists. The raw pointer lists are
// emptied before owned_ frees what they point at, and the physics itself goes after the objects
// and templates.
World::~World() {
  for (Object* o : objectOrder_) physics_->OnObjectRemoved(*o);
  components_.clear();
  for (auto& list : hookLists_) list.clear();
  refHolders_.clear();
  objectOrder_.clear();
  owned_.clear();
  templateParts_.clear();
  templates_.clear();
  physics_.reset();
  delete debugLines_;
}

void World::SetMixer(Mixer* m) { mixer_ = m ? m : nullMixer_.get(); }

// Changing values through settings() does not call Configure; this is the way to hand new settings
// to the physics.
void World::ApplySettings(const WorldSettings& s) {
  settings_ = s;
  physics_->Configure(settings_);
}

// ---------------------------------------------------------------- objects

Object* World::NewObject(const std::string& name, Object* parent) {
  auto o = std::make_unique<Object>(*this, name);
  Object* raw = o.get();
  // Being a template is inherited from the parent, and it decides the owner: templateParts_ for
  // pieces of a template, owned_ for objects that can join the game.
  if (parent && parent->isTemplate_) {
    raw->isTemplate_ = true;
    templateParts_.push_back(std::move(o));
  } else {
    owned_.push_back(std::move(o));
  }
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(raw);
  }
  return raw;
}

Object* World::NewTemplate(const std::string& name) {
  auto o = std::make_unique<Object>(*this, name);
  o->isTemplate_ = true;
  Object* raw = o.get();
  // A second template of the same name replaces and frees the first, so pointers to the older one
  // must not be kept.
  templates_[name] = std::move(o);
  return raw;
}

Object* World::FindTemplate(const std::string& name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : it->second.get();
}

// The swap hands over the filled lists and leaves the world the caller's emptied vectors, whose
// storage is then reused. Clearing the marks lets an object be listed again after its next change.
void World::TakeChanges(std::vector<Object*>& moved, std::vector<Object*>& changed) {
  moved.clear();
  changed.clear();
  moved.swap(moved_);
  changed.swap(changed_);
  for (Object* o : moved) o->movedMark_ = false;
  for (Object* o : changed) o->changedMark_ = false;
}

// One counter numbers objects and components alike, the object before its parts: a first object
// with two components takes 1, then 2 and 3.
void World::Join(Object* o) {
  o->live_ = true;
  o->Changed();
  o->order_ = nextOrder_++;
  objectOrder_.push_back(o);
  for (auto& c : o->components_) {
    c->order_ = nextOrder_++;
    components_.push_back(c.get());
    JoinHookLists(c.get());
  }
}

// Enters a single component, and unlike Join may run its creation hooks at once. It is in the
// lists before OnCreate, so searches made from that hook can find it. On an inactive object,
// creation waits for OnActivated.
void World::JoinComponent(Component* c) {
  c->object_->Changed();
  c->order_ = nextOrder_++;
  components_.push_back(c);
  JoinHookLists(c);
  if (c->object_->activeInHierarchy_ && !c->object_->destroyed_) CreateComponent(c);
}

void World::JoinHookLists(Component* c) {
  // The position in this table is the HookList value, so the entries must keep the order of that
  // enum.
  static constexpr Hook kListHook[kHookLists] = {kHookPhysicsStep, kHookFrame, kHookAnimate,
                                                 kHookQuit, kHookSceneLoaded};
  for (int l = 0; l < kHookLists; ++l)
    if (c->Overrides(kListHook[l])) hookLists_[l].push_back(c);
  if (c->type_ && !c->type_->RefFields().empty()) refHolders_.push_back(c);
}

void World::CreateComponent(Component* c) {
  if (c->created_) return;
  // Set before the hook, so that an OnCreate which leads back here, by switching its own object on
  // for instance, does not run twice.
  c->created_ = true;
  c->OnCreate();
  // Tested after OnCreate because that hook may have disabled the component or destroyed or
  // switched off its object.
  if (c->enabled && c->object_->activeInHierarchy_ && !c->object_->destroyed_) c->OnEnable();
  // Disabled components are queued as well; RunPendingFirstFrames holds them back until they are
  // switched on.
  if (!c->started_ && !c->firstFramePending_) {
    c->firstFramePending_ = true;
    firstFramePending_.push_back(c);
  }
}

void World::Bring(Object* root) { Bring(std::vector<Object*>{root}); }

void World::Bring(const std::vector<Object*>& roots) {
  std::vector<Object*> joined;
  for (Object* root : roots) {
    // Null, live and template roots are passed over, so bringing the same tree twice does no harm.
    if (!root || root->live_ || root->isTemplate_) continue;
    ForTree(root, [&](Object* o) {
      if (!o->live_) {
        Join(o);
        joined.push_back(o);
      }
    });
  }
  // Parents precede their children in a joined tree, so a parent's activity is settled before a
  // child reads it. With an active root, a child switched off and a grandchild switched on, the
  // results are true, false, false.
  for (Object* o : joined) {
    bool parentActive = o->parent_ ? o->parent_->activeInHierarchy_ : true;
    o->activeInHierarchy_ = parentActive && o->activeSelf_;
  }
  // Every object exists before any hook runs, so hooks can find their partners.
  for (Object* o : joined) RunCreateHooks(o);
}

void World::RunCreateHooks(Object* o) {
  if (!o->activeInHierarchy_ || o->destroyed_) return;
  // Walked by index with the size read again each time, since a creation hook may add components
  // and move the vector's storage. The object's state is tested again for the same reason: a hook
  // may destroy it or switch it off.
  for (size_t i = 0; i < o->components_.size(); ++i) {
    if (o->destroyed_ || !o->activeInHierarchy_) return;
    CreateComponent(o->components_[i].get());
  }
}

void World::OnActivated(Object* o) {
  o->Changed();
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (o->destroyed_ || !o->activeInHierarchy_) return;
    // An object that joined while inactive gets its creation hooks here, at its first activation;
    // later activations run only OnEnable, for enabled components.
    if (!c->created_) {
      CreateComponent(c);
    } else if (c->enabled) {
      c->OnEnable();
    }
  }
}

void World::OnDeactivated(Object* o) {
  o->Changed();
  // Sequences end for good when their object is switched off, and switching it on does not resume
  // them. They are flagged, not erased, because RunSequences may be walking the vector. Delayed
  // calls in the scheduler are not cancelled here, unlike in Destroy.
  for (auto& seq : sequences_)
    if (seq.alive && &seq.comp->object() == o) seq.alive = false;
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (c->created_ && c->enabled) c->OnDisable();
  }
}

// Copies an object, its components and then its children, and notes each original with its copy in
// map. The copies are owned but not live, and their references may still name the original's parts
// until Instantiate remaps them.
Object* World::CloneTree(Object* src, Object* parent, CloneMap& map) {
  auto o = std::make_unique<Object>(*this, src->name);
  Object* raw = o.get();
  owned_.push_back(std::move(o));
  raw->tag = src->tag;
  raw->layer = src->layer;
  raw->activeSelf_ = src->activeSelf_;
  raw->localPosition_ = src->localPosition_;
  raw->localRotation_ = src->localRotation_;
  raw->localScale_ = src->localScale_;
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(raw);
  }
  map.Add(src, raw);
  for (auto& c : src->components_) {
    std::unique_ptr<Component> copy;
    if (c->type_->clone) {
      copy = c->type_->clone(*c);
    } else {
      // Not copyable: start from defaults and copy every registered value across.
      copy = c->type_->create();
      // References come back as paths; resolve them as scene data would, then remap below.
      LoadContext ctx;
      ctx.findObject = [this](const std::string& path) { return FindByPath(path); };
      ctx.findTemplate = [this](const std::string& name) { return FindTemplate(name); };
      ctx.findClip = [this](const std::string& name) { return assets_->FindClip(name); };
      for (const auto& f : c->type_->fields) {
        // A field without both a getter and a setter keeps the default that create() gave it.
        if (!f.get || !f.set) continue;
        std::string err;
        f.set(*copy, f.get(*c), ctx, err);
      }
    }
    // The owner is assigned after the field setters above have run, so a setter must not depend on
    // it.
    copy->object_ = raw;
    copy->type_ = c->type_;
    copy->hooks_ = c->hooks_;
    map.Add(c.get(), copy.get());
    raw->components_.push_back(std::move(copy));
  }
  for (Object* child : src->children_) CloneTree(child, raw, map);
  return raw;
}

Object* World::Spawn(Object* templ, Vec3 position, Quat rotation) {
  if (!templ) {
    if (services_.log) services_.log->Error("spawn of a missing template");
    return nullptr;
  }
  Object* root = Instantiate(templ, nullptr);
  root->name = templ->name + "(Clone)";
  // The placement is written before Bring, so creation hooks already see it. The root has no
  // parent, so local and world placement agree.
  root->localPosition_ = position;
  root->localRotation_ = rotation;
  Bring(root);
  return root;
}

// Remapping waits until the whole tree is copied, because a component may refer to a part that is
// cloned after it.
Object* World::Instantiate(Object* templ, Object* parent) {
  CloneMap map;
  Object* root = CloneTree(templ, parent, map);
  // A copy's references to the template's own parts point at the copy's parts.
  for (auto& [orig, copy] : map.components()) {
    for (const auto& f : copy->type_->fields)
      if (f.remap) f.remap(*copy, map);
    // This component's own fields are remapped by now, but other parts of the copy may not be, so
    // OnCloned should not follow references through them.
    copy->OnCloned(*orig);
  }
  return root;
}

// Marks the whole tree at once, which stops its delayed calls and sequences, but queues only its
// top. Memory stays valid until the flush, and a repeated call returns early. A child destroyed
// before its parent gets its own queue entry, which RemoveObjectTree handles by detaching it
// first.
void World::Destroy(Object* o) {
  if (!o || o->destroyed_ || o->isTemplate_) return;
  ForTree(o, [&](Object* x) {
    x->destroyed_ = true;
    x->Changed();
    for (auto& c : x->components_) scheduler_.CancelAll(*c);
    for (auto& seq : sequences_)
      if (seq.alive && &seq.comp->object() == x) seq.alive = false;
  });
  destroyQueue_.push_back(o);
}

void World::MarkSurvivesSceneLoads(Object* o) {
  if (!o) return;
  while (o->parent_) o = o->parent_;  // only whole trees survive
  // The flag goes on the root because LoadSceneNow looks for it only there.
  o->survives_ = true;
}

// Detaches and marks a tree but frees nothing, so callers can keep walking their lists;
// CompactComponents must follow. Without the detaching, a parent that stays would keep a pointer
// to a freed child.
void World::RemoveObjectTree(Object* root) {
  if (root->parent_) {
    auto& sib = root->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), root), sib.end());
    root->parent_ = nullptr;
  }
  ForTree(root, [&](Object* x) {
    x->destroyed_ = true;
    for (auto& c : x->components_) scheduler_.CancelAll(*c);
    if (x->live_) physics_->OnObjectRemoved(*x);
  });
}

void World::FlushDestroys() {
  if (destroyQueue_.empty()) return;
  std::vector<Object*> queue;
  queue.swap(destroyQueue_);
  // All queued trees are detached and marked first, then one compaction frees them together.
  for (Object* o : queue) RemoveObjectTree(o);
  CompactComponents();
}

void World::CompactComponents() {
  // Components go only with their objects, and every destroyed object goes now.
  auto isDead = [](const Component* c) { return c->object_->destroyed_; };
  auto gone = [](const Object* o) { return o->destroyed_; };
  // The raw lists are purged before owned_, because these tests read the objects and components
  // they point at.
  moved_.erase(std::remove_if(moved_.begin(), moved_.end(), gone), moved_.end());
  changed_.erase(std::remove_if(changed_.begin(), changed_.end(), gone), changed_.end());
  components_.erase(std::remove_if(components_.begin(), components_.end(), isDead),
                    components_.end());
  for (auto& list : hookLists_)
    list.erase(std::remove_if(list.begin(), list.end(), isDead), list.end());
  firstFramePending_.erase(
      std::remove_if(firstFramePending_.begin(), firstFramePending_.end(), isDead),
      firstFramePending_.end());
  sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                  [&](const RunningSequence& s) { return isDead(s.comp); }),
                   sequences_.end());
  objectOrder_.erase(std::remove_if(objectOrder_.begin(), objectOrder_.end(), gone),
                     objectOrder_.end());
  refHolders_.erase(std::remove_if(refHolders_.begin(), refHolders_.end(), isDead),
                    refHolders_.end());
  // What stays must not keep pointing at what is freed now (an enemy a destroyer took, say):
  // those references become null, as if the scene had never named them.
  gone_->Clear();
  // refHolders_ covers live components only, so objects still being built are gathered here for
  // ForgetReferences to reach them too.
  building_.clear();
  for (const auto& o : owned_) {
    if (!o->destroyed_) {
      if (!o->live_) building_.push_back(o.get());
      continue;
    }
    gone_->Add(o.get(), nullptr);
    for (const auto& c : o->components_) gone_->Add(c.get(), nullptr);
  }
  if (!gone_->empty()) ForgetReferences(*gone_, true);
  const size_t before = owned_.size();
  owned_.erase(std::remove_if(owned_.begin(), owned_.end(),
                              [](const std::unique_ptr<Object>& o) { return o->destroyed_; }),
               owned_.end());
  // Counted only when something was freed, so an unchanged number means that pointers kept since
  // are still good.
  if (owned_.size() != before) ++removals_;
}

// Uses the same remap as cloning: gone pairs each leaving part with null, so a reference to it is
// replaced by null as a clone's is replaced by the copy.
void World::ForgetReferences(const CloneMap& gone, bool templatesToo) {
  auto forget = [&](Component& c) {
    for (const FieldInfo* f : c.type_->RefFields()) f->remap(c, gone);
  };
  auto forgetIn = [&](const Object& o) {
    for (const auto& c : o.components_)
      if (c->type_) forget(*c);
  };
  for (Component* c : refHolders_) forget(*c);
  for (Object* o : building_) forgetIn(*o);
  if (!templatesToo) return;
  for (const auto& [name, t] : templates_) forgetIn(*t);
  for (const auto& t : templateParts_) forgetIn(*t);
}

// Searches still see objects destroyed this frame: they exist until the frame ends.
Object* World::FindWithTag(const std::string& tag) const {
  // Creation order settles duplicates: the oldest active object with the tag is returned.
  for (Object* o : objectOrder_)
    if (o->activeInHierarchy_ && o->tag == tag) return o;
  return nullptr;
}

std::vector<Object*> World::FindAllWithTag(const std::string& tag) const {
  std::vector<Object*> out;
  for (Object* o : objectOrder_)
    if (o->activeInHierarchy_ && o->tag == tag) out.push_back(o);
  return out;
}

Object* World::FindByName(const std::string& name) const {
  for (Object* o : objectOrder_)
    if (o->activeInHierarchy_ && o->name == name) return o;
  return nullptr;
}

// For "A/B/C" the root name is "A" and FindChild gets "B/C"; if one root named "A" lacks the rest,
// the next is tried. Unlike the tag and name searches, this one accepts inactive roots and skips
// destroyed ones.
Object* World::FindByPath(const std::string& path) const {
  size_t slash = path.find('/');
  std::string rootName = path.substr(0, slash);
  for (Object* o : objectOrder_) {
    if (o->parent_ || o->destroyed_ || o->name != rootName) continue;
    if (slash == std::string::npos) return o;
    if (Object* found = o->FindChild(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

// ---------------------------------------------------------------- operations and sequences

int World::OperationIndex(const Component& c, const std::string& op) const {
  return c.type_->FindOperation(op);
}

void World::RunOperation(Component& c, uint32_t op) {
  if (c.object_->destroyed_) return;
  const auto& ops = c.type_->operations;
  // A negative index turned into uint32_t becomes a very large number, so this bound rejects it as
  // well.
  if (op < ops.size()) ops[op].call(c);
}

// Runs the first step at once, inside the caller. A sequence that is done after that step is never
// listed.
void World::StartSequence(Component& c, const std::string& name) {
  int idx = c.type_->FindSequence(name);
  if (idx < 0) {
    if (services_.log)
      services_.log->Error("unknown sequence \"" + name + "\" on " + c.type_->name + " of \"" +
                           c.object_->Path() + "\"");
    return;
  }
  if (c.object_->destroyed_ || !c.object_->activeInHierarchy_) return;
  RunningSequence s{&c, idx, {}, 0, 0, true};
  Pause p = c.type_->sequences[idx].step(c, s.state);
  s.state.step++;
  if (p.kind == Pause::Kind::Done) return;
  // A resumeAt of -1 means the wait is counted in frames. A pause of 0.5 seconds taken at 2.0
  // gives resumeAt 2.5; a frame pause taken in frame 10 gives resumeFrame 11.
  s.resumeAt = p.kind == Pause::Kind::Seconds ? NowPrecise() + p.seconds : -1;
  s.resumeFrame = p.kind == Pause::Kind::Frame ? frameCount_ + 1 : 0;
  sequences_.push_back(s);
}

void World::StopSequences(Component& c, const std::string& name) {
  // An unknown name gives a negative index, which no listed sequence has, so nothing is stopped.
  int idx = c.type_->FindSequence(name);
  for (auto& s : sequences_)
    if (s.comp == &c && s.seq == idx) s.alive = false;
}

size_t World::RunningSequences() const {
  size_t n = 0;
  // Stopped entries stay in the vector until the next cleanup, so its size alone would count too
  // many.
  for (const auto& s : sequences_) n += s.alive ? 1 : 0;
  return n;
}

void World::RunSequences() {
  // The count is fixed up front, so sequences started by a step wait for the next frame. While
  // this loop runs, entries may be flagged or added but not erased, as sequences_[i] must stay the
  // same entry.
  const size_t n = sequences_.size();
  for (size_t i = 0; i < n; ++i) {
    // A copy, because the step may grow the vector and leave a reference into it dangling.
    RunningSequence s = sequences_[i];
    if (!s.alive) continue;
    Object& o = s.comp->object();
    if (o.destroyed_ || !o.activeInHierarchy_) {
      sequences_[i].alive = false;
      continue;
    }
    bool due =
        s.resumeAt >= 0 ? s.resumeAt <= frameTime_ + kTimeTolerance : frameCount_ >= s.resumeFrame;
    if (!due) continue;
    Pause p = s.comp->type_->sequences[s.seq].step(*s.comp, s.state);
    // The step may have started sequences (growing the vector) or stopped this one.
    RunningSequence& live = sequences_[i];
    if (!live.alive) continue;
    live.state = s.state;
    live.state.step++;
    if (p.kind == Pause::Kind::Done) {
      live.alive = false;
    } else if (p.kind == Pause::Kind::Seconds) {
      // The next wait starts from this frame, not from the moment the last one was due: a 0.5
      // second pause due at 2.50 but run at 2.51 leads to 3.01.
      live.resumeAt = frameTime_ + p.seconds;
    } else {
      live.resumeAt = -1;
      live.resumeFrame = frameCount_ + 1;
    }
  }
  sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                  [](const RunningSequence& s) { return !s.alive; }),
                   sequences_.end());
}

// ---------------------------------------------------------------- scenes

void World::LoadScene(int buildIndex) {
  // Checked at the call, so a wrong index is logged there and an earlier valid request stays. Of
  // several valid requests in a frame, the last one wins.
  if (!sceneList_.ByIndex(buildIndex)) {
    if (services_.log)
      services_.log->Error("no scene with build index " + std::to_string(buildIndex));
    return;
  }
  pendingLoad_ = buildIndex;
}

void World::LoadScene(const std::string& name) {
  const SceneEntry* e = sceneList_.ByName(name);
  if (!e) {
    if (services_.log) services_.log->Error("no scene named \"" + name + "\"");
    return;
  }
  pendingLoad_ = e->buildIndex;
}

// Clears the old scene completely before building the new one, so a failing loader does not bring
// the old scene back: activeScene_ then names the scene that failed.
bool World::LoadSceneNow(int buildIndex, std::string* error) {
  const SceneEntry* e = sceneList_.ByIndex(buildIndex);
  if (!e) {
    if (error) *error = "no scene with build index " + std::to_string(buildIndex);
    return false;
  }
  FlushStores();
  paused_ = false;
  // Everything not marked to survive goes, with its pending calls and sequences.
  for (Object* o : objectOrder_)
    if (!o->parent_ && !o->survives_ && !o->destroyed_) RemoveObjectTree(o);
  // Objects still being built are not in objectOrder_ and are found through owned_. They stay if
  // the root of their tree survives.
  for (auto& o : owned_)
    if (!o->live_ && !o->destroyed_) {
      Object* root = o.get();
      while (root->parent_) root = root->parent_;
      if (!root->survives_) RemoveObjectTree(root);
    }
  // Objects already queued must be detached here too, since the compaction below frees whatever is
  // marked destroyed and the queue would be left with dangling pointers.
  for (Object* o : destroyQueue_) RemoveObjectTree(o);
  destroyQueue_.clear();
  CompactComponents();
  // The survivors may name the old scene's templates, which go now too.
  gone_->Clear();
  auto goes = [&](const Object& t) {
    gone_->Add(&t, nullptr);
    for (const auto& c : t.components_) gone_->Add(c.get(), nullptr);
  };
  for (const auto& [name, t] : templates_) goes(*t);
  for (const auto& t : templateParts_) goes(*t);
  // Templates need no pass of their own here, because all of them are cleared right after.
  if (!gone_->empty()) ForgetReferences(*gone_, false);
  templates_.clear();
  templateParts_.clear();

  // Set before the loader runs, so creation hooks in the new scene already see it as the active
  // one.
  activeScene_ = {e->buildIndex, e->name};
  std::string err;
  // Without a loader, the comma expression stores the message and yields false.
  bool ok = sceneLoader_ ? sceneLoader_(*this, *e, &err) : (err = "no scene loader", false);
  if (!ok) {
    if (services_.log) services_.log->Error("loading scene \"" + e->name + "\": " + err);
    if (error) *error = err;
    return false;
  }
  // Survivors of the old scene get this hook as well as the new scene's components.
  RunPass(hookLists_[kLoadedList], [](const Component& c) { return c.created_; },
          [&](Component& c) { c.OnSceneLoaded(activeScene_); });
  return true;
}

// ---------------------------------------------------------------- the frame

void World::RunPendingFirstFrames() {
  if (firstFramePending_.empty()) return;
  // Hooks may spawn; those copies wait for the next pass. Components waiting to be switched
  // on stay in the list, so it is walked every step: the two lists trade their storage.
  std::vector<Component*> batch = std::move(firstFrameSpare_);
  batch.clear();
  batch.swap(firstFramePending_);
  for (Component* c : batch) {
    // Components of destroyed objects drop out here for good.
    if (c->object_->destroyed_) continue;
    if (!c->enabled || !c->object_->activeInHierarchy_) {
      firstFramePending_.push_back(c);  // starts once switched on
      continue;
    }
    c->firstFramePending_ = false;
    c->started_ = true;
    c->OnFirstFrame();
  }
  batch.clear();
  firstFrameSpare_ = std::move(batch);
}

void World::PhysicsStep() {
  // Switches Now() and DeltaTime() to the step clock for the hooks that run below.
  inStep_ = true;
  // Run inside the step so that a component created since the last pass has its OnFirstFrame
  // before its first OnPhysicsStep.
  RunPendingFirstFrames();
  RunPass(hookLists_[kStepList], [](const Component& c) { return c.started_; },
          [](Component& c) { c.OnPhysicsStep(); });
  physics_->Step(settings_.fixedDeltaTime);
  inStep_ = false;
  ++stepCount_;
}

void World::Animate(float dt) {
  RunPass(hookLists_[kAnimateList], [](const Component& c) { return c.created_; },
          [dt](Component& c) { c.OnAnimate(dt); });
}

// The frame's phases, in order; the host has read the pointer before it (docs/architecture.md).
void World::Frame(float dt) {
  // Read once at the top, so a pause set during a frame takes hold from the next one.
  if (paused_) {
    PausedFrame(dt);
    return;
  }
  BeginFrame(dt);
  RunDueSteps();
  RunPendingFirstFrames();
  RunPointerSystems();
  RunFrameHooks();
  scheduler_.RunDue(frameTime_);
  RunSequences();
  Animate(dt);
  // Destroys and the requested load come after the hooks, calls and sequences, so none of those is
  // still running when objects are freed.
  FlushDestroys();
  RunRequestedLoad();
  EndFrame(dt);
}

void World::BeginFrame(float dt) {
  frameDelta_ = dt;
  frameTime_ += dt;
  ++frameCount_;
  auto& lines = *debugLines_;
  // frameTime_ has already advanced, so the bound is the previous frame's time: at 1.02 with a dt
  // of 0.02, a line that ended at 0.90 goes.
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [&](const DebugLine& l) { return l.until < frameTime_ - dt; }),
              lines.end());
}

void World::RunDueSteps() {
  const double fixed = settings_.fixedDeltaTime;
  // With a step of 0.02 and frameTime_ at 0.05, steps run at 0.02 and 0.04, and the remaining 0.01
  // carries over to the next frame. The step length must be above zero or this loop never ends.
  while (stepTime_ + fixed <= frameTime_ + kTimeTolerance) {
    stepTime_ += fixed;
    PhysicsStep();
  }
}

void World::QueueUiAction(std::function<void(World&)> action) {
  uiActions_.push_back(std::move(action));
}

void World::RunPointerSystems() {
  // Copied before the systems run, because they may take a press out of pointer_.
  uiPointer_ = pointer_;
  if (pressSystem) pressSystem(*this);
  if (uiPointerSystem) uiPointerSystem(*this);
  RunQueuedUiActions();
}

void World::RunQueuedUiActions() {
  // Queued actions are this frame's UI events too, right after the pointer's.
  if (uiActions_.empty()) return;
  // Swapped out first, so an action that queues another does not grow the vector being walked; the
  // new one waits for the next frame.
  std::vector<std::function<void(World&)>> actions;
  actions.swap(uiActions_);
  for (auto& action : actions) action(*this);
}

void World::RunFrameHooks() {
  RunPass(hookLists_[kFrameList], [](const Component& c) { return c.started_; },
          [](Component& c) { c.OnFrame(); });
}

void World::RunRequestedLoad() {
  if (pendingLoad_ < 0) return;
  int index = pendingLoad_;
  // Cleared before loading, so a LoadScene call made by the new scene's creation hooks stays
  // pending for the next frame.
  pendingLoad_ = -1;
  std::string err;
  LoadSceneNow(index, &err);
  // A new scene starts its physics clock at the frame's time.
  stepTime_ = frameTime_;
}

void World::EndFrame(float dt) {
  for (auto& sys : afterFrameSystems) sys(*this);
  mixer_->Update(dt);
  if (services_.prefs) services_.prefs->Tick(frameTime_);
  if (services_.additions) services_.additions->Tick(frameTime_);
}

void World::PausedFrame(float dt) {
  // frameTime_ stays put, so no backlog of physics steps builds up during a pause. frameCount_
  // still advances, so a sequence waiting for the next frame is due as soon as the pause ends.
  frameDelta_ = 0;
  ++frameCount_;
  // The world behind the panel sees no press: it must not aim, walk or fire.
  uiPointer_ = pointer_;
  if (uiPointerSystem) uiPointerSystem(*this);
  RunQueuedUiActions();
  // Cleared after the UI system and the queued actions, which still get to see the press.
  pointer_.held = pointer_.pressedThisFrame = pointer_.releasedThisFrame = false;
  FlushDestroys();
  RunRequestedLoad();
  // The music plays on behind the panel.
  EndFrame(dt);
}

bool World::Back() {
  for (Object* o : objectOrder_) {
    if (o->destroyed_ || !o->activeInHierarchy()) continue;
    const size_t n = o->components().size();
    for (size_t i = 0; i < n && i < o->components().size(); ++i) {
      Component* c = o->components()[i].get();
      if (c->Overrides(kHookBack) && c->Started() && c->IsLive() && c->OnBack()) return true;
    }
  }
  return false;
}

// The hooks run before the flush so that what OnQuit writes to the stores is saved, and the
// request to the host comes last.
void World::Quit() {
  RunPass(hookLists_[kQuitList], [](const Component& c) { return c.created_; },
          [](Component& c) { c.OnQuit(); });
  FlushStores();
  if (services_.quit) services_.quit->Request();
}

void World::FlushStores() {
  if (services_.prefs) services_.prefs->Flush();
  if (services_.additions) services_.additions->Flush();
}

bool World::QuitRequested() const { return services_.quit && services_.quit->Requested(); }

void World::DrawDebugLine(Vec3 from, Vec3 to, Color color, float duration) {
  // Inside a physics step the duration counts from the step's time, otherwise from the frame's.
  debugLines_->push_back({from, to, color, NowPrecise() + duration});
}

const std::vector<DebugLine>& World::debugLines() const { return *debugLines_; }

}  // namespace bs
