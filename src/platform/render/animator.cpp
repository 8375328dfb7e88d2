/*
 * Plays state-machine animation on an object, one OnAnimate call per frame. A call resolves the
 * controller by name, enters the default state if none is current, takes at most one transition,
 * advances the time, fires the events the time passed over and then writes the sprite and curve
 * values for the new time. Parameters set from outside live in params_ and decide the transitions;
 * paramIndex_ maps the controller's parameter numbers to places in that list. Time is kept
 * unwrapped in double seconds, and event lookup and pose evaluation fold it into loops.
 */
#include "platform/render/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/render/sprite_renderer.h"
#include "platform/services/log.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace bs {

namespace {

// More loops than this in one frame means a clip far shorter than a frame; its events
// would be noise anyway.
constexpr int kMaxLoopsPerFrame = 64;

void LogError(const Component& c, const std::string& text) {
  if (Log* log = c.world().services().log) log->Error(text);
}

// Tries the same component types in the same order as Graphic, so a colour curve and an enabled
// curve on one object reach the same component.
Color* GraphicColor(Object& o) {
  if (auto* s = o.GetComponent<SpriteRenderer>()) return &s->color;
  if (auto* i = o.GetComponent<Image>()) return &i->color;
  if (auto* t = o.GetComponent<Text>()) return &t->color;
  return nullptr;
}

Component* Graphic(Object& o) {
  if (auto* s = o.GetComponent<SpriteRenderer>()) return s;
  if (auto* i = o.GetComponent<Image>()) return i;
  if (auto* t = o.GetComponent<Text>()) return t;
  return nullptr;
}

}  // namespace

Animator::Param* Animator::FindParam(const std::string& name) {
  for (Param& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

const Animator::Param* Animator::FindParam(const std::string& name) const {
  for (const Param& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

void Animator::SetBool(const std::string& name, bool value) {
  if (Param* p = FindParam(name)) {
    p->value = value;
    return;
  }
  params_.push_back({name, value, false});
}

// Parameters are only ever added, so a place once found stays this parameter's.
void Animator::SetBool(AnimParamHandle& handle, const char* name, bool value) {
  if (handle.owner == this) {
    params_[handle.index].value = value;
    return;
  }
  const std::string n(name);
  // Adds the parameter if it is missing, so FindParam below cannot return null. The handle keeps
  // an index, not a pointer, because a later push_back may move the list.
  SetBool(n, value);
  handle.owner = this;
  handle.index = static_cast<size_t>(FindParam(n) - params_.data());
}

bool Animator::GetBool(const std::string& name) const {
  const Param* p = FindParam(name);
  return p && p->value;
}

void Animator::SetTrigger(const std::string& name) {
  if (Param* p = FindParam(name)) {
    p->value = true;
    return;
  }
  params_.push_back({name, true, true});
}

void Animator::ResetTrigger(const std::string& name) {
  if (Param* p = FindParam(name)) p->value = false;
}

std::string Animator::CurrentStateName() const {
  if (!resolved_ || state_ < 0) return "";
  return resolved_->states[static_cast<size_t>(state_)].name;
}

float Animator::NormalizedTime() const {
  if (!resolved_ || state_ < 0) return 0.f;
  const float len = resolved_->states[static_cast<size_t>(state_)].clip.length;
  // Unwrapped time counts loops: 1.5 s in a 0.5 s clip gives 3. A clip of no length gives 0
  // instead of a division by zero.
  return len > 0.f ? static_cast<float>(time_ / len) : 0.f;
}

nlohmann::json Animator::ParametersJson() const {
  nlohmann::json j = nlohmann::json::object();
  for (const Param& p : params_) j[p.name] = p.value;
  return j;
}

bool Animator::Resolve() {
  if (resolved_ && resolvedName_ == controller) return true;
  const AnimatorController* c = world().assets().FindController(controller);
  if (!c) {
    if (!reportedMissing_ && !controller.empty())
      LogError(*this, "Animator of \"" + object().Path() + "\": no animation controller \"" +
                          controller + "\"");
    reportedMissing_ = true;
    resolved_ = nullptr;
    return false;
  }
  if (resolvedName_ != controller) state_ = -1;  // a new controller starts from its default
  resolved_ = c;
  resolvedName_ = controller;
  reportedMissing_ = false;
  paramIndex_.assign(c->parameters.size(), -1);
  for (size_t i = 0; i < c->parameters.size(); ++i) {
    const AnimParameter& decl = c->parameters[i];
    // A value set before the controller was resolved wins over the declared default; only the kind
    // is taken from the declaration.
    Param* p = FindParam(decl.name);
    if (!p) {
      params_.push_back({decl.name, decl.defaultValue, decl.kind == AnimParameter::Kind::Trigger});
      p = &params_.back();
    }
    p->trigger = decl.kind == AnimParameter::Kind::Trigger;
  }
  // Done after every declared parameter exists, so no entry stays at -1, and since the list only
  // grows the indices stay valid.
  for (size_t i = 0; i < c->parameters.size(); ++i)
    for (size_t k = 0; k < params_.size(); ++k)
      if (params_[k].name == c->parameters[i].name) paramIndex_[i] = static_cast<int>(k);
  return true;
}

bool Animator::Holds(const AnimTransition& t) const {
  // In the event window's own terms (double seconds), so a clip is not over for the exit
  // while an event at its end is still ahead of the window.
  if (t.hasExitTime) {
    // With a 0.5 s clip and exitTime 0.8 the exit opens at 0.4 s; exitTime 1.5 waits one and a
    // half clip lengths, as time_ does not wrap. A clip of no length passes only if exitTime is
    // not above 0.
    const double len = resolved_->states[static_cast<size_t>(state_)].clip.length;
    if (len > 0.0 ? time_ < static_cast<double>(t.exitTime) * len : t.exitTime > 0.f) return false;
  }
  for (const AnimCondition& c : t.conditions) {
    const bool v =
        params_[static_cast<size_t>(paramIndex_[static_cast<size_t>(c.parameter)])].value;
    if ((c.kind == AnimCondition::Kind::IsFalse) == v) return false;
  }
  return true;
}

void Animator::TakeTransitions() {
  const AnimatorController& c = *resolved_;
  const AnimTransition* taken = nullptr;
  // Any-state transitions come first, and the first that holds in list order wins; those of the
  // current state are tried only if none does.
  for (const AnimTransition& t : c.transitions) {
    if (t.from != AnimTransition::kAnyState) continue;
    if (t.to == state_ && !t.canTransitionToSelf) continue;
    if (Holds(t)) {
      taken = &t;
      break;
    }
  }
  if (!taken)
    for (const AnimTransition& t : c.transitions)
      if (t.from == state_ && Holds(t)) {
        taken = &t;
        break;
      }
  if (!taken) return;
  // Only triggers named by the taken transition are used up; others stay set for later frames.
  for (const AnimCondition& cond : taken->conditions)
    if (cond.kind == AnimCondition::Kind::Trigger)
      params_[static_cast<size_t>(paramIndex_[static_cast<size_t>(cond.parameter)])].value = false;
  // The last window ended just before the present time: an event right at it is still due.
  if (taken->hasExitTime) {
    FireEvents(time_, time_, true);
    if (!IsLive()) return;
  }
  Enter(taken->to);
}

void Animator::Enter(int state) {
  state_ = state;
  time_ = 0.0;
  ++entries_;
}

void Animator::FireEvents(double from, double to, bool withEnd) {
  const AnimState& st = resolved_->states[static_cast<size_t>(state_)];
  const AnimClip& clip = st.clip;
  if (clip.events.empty() || to < from || (to == from && !withEnd)) return;
  const double len = clip.length;
  const bool looping = clip.loop && len > 0.0;
  // A window from 0.9 to 2.1 over a looping 1 s clip covers loops 0 to 2; an event at 0.5 falls at
  // 0.5, 1.5 and 2.5, and only 1.5 is inside.
  const long firstLoop = looping ? static_cast<long>(std::floor(from / len)) : 0;
  const long lastLoop =
      looping ? std::min(static_cast<long>(std::floor(to / len)), firstLoop + kMaxLoopsPerFrame)
              : 0;
  for (long k = firstLoop; k <= lastLoop; ++k) {
    for (const AnimEvent& e : clip.events) {
      const double t = static_cast<double>(k) * len + e.time;
      if (t < from || t > to || (t == to && !withEnd)) continue;
      bool delivered = false;
      Object& o = object();
      // Counted before the calls, so components added by a handler do not get this event; the
      // second bound in the loop covers a list that shrinks.
      const size_t n = o.components().size();
      for (size_t i = 0; i < n && i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (!c->IsLive() || c->type().FindOperation(e.operation) < 0) continue;
        c->CallOperation(e.operation);
        delivered = true;
      }
      // Each operation name is reported once, or a looping clip would log on every pass.
      if (!delivered &&
          std::find(reportedOps_.begin(), reportedOps_.end(), e.operation) == reportedOps_.end()) {
        reportedOps_.push_back(e.operation);
        LogError(*this, "animation event \"" + e.operation + "\" of controller \"" +
                            resolved_->name + "\", state \"" + st.name + "\": no component of \"" +
                            o.Path() + "\" has that operation");
      }
      // The call may have switched the object off or destroyed it.
      if (!IsLive()) return;
    }
  }
}

void Animator::ApplyPose() {
  const AnimClip& clip = resolved_->states[static_cast<size_t>(state_)].clip;
  float t = static_cast<float>(time_);
  // At 2.3 s a looping 1 s clip is posed at 0.3 s and a non-looping one holds its end at 1 s.
  if (clip.length > 0.f)
    t = clip.loop ? static_cast<float>(std::fmod(time_, static_cast<double>(clip.length)))
                  : std::min(t, clip.length);
  Object& self = object();
  if (!clip.frames.empty()) {
    const std::string& sprite = clip.frames[static_cast<size_t>(clip.FrameAt(t))].sprite;
    // The result is kept even when it is null, so an object with neither component is not searched
    // every frame.
    if (spriteTargetOwner_ != &self || spriteTargetSeen_ != self.components().size()) {
      spriteTargetOwner_ = &self;
      spriteTargetSeen_ = self.components().size();
      spriteTarget_ = self.GetComponent<SpriteRenderer>();
      spriteTargetIsImage_ = false;
      if (!spriteTarget_) {
        spriteTarget_ = self.GetComponent<Image>();
        spriteTargetIsImage_ = spriteTarget_ != nullptr;
      }
    }
    if (spriteTarget_ && !spriteTargetIsImage_)
      static_cast<SpriteRenderer*>(spriteTarget_)->sprite = sprite;
    else if (spriteTarget_)
      static_cast<Image*>(spriteTarget_)->sprite = sprite;
  }
  for (const AnimCurve& curve : clip.curves) {
    Object* o = curve.path.empty() ? &self : self.FindChild(curve.path);
    if (!o) continue;
    float v[4];
    curve.Evaluate(t, v);
    if (o == &self &&
        (curve.property == AnimProperty::Color || curve.property == AnimProperty::Alpha ||
         curve.property == AnimProperty::Enabled)) {
      // The object's own graphic, as GraphicColor and Graphic find it, kept like the sprite's.
      if (graphicOwner_ != &self || graphicSeen_ != self.components().size()) {
        graphicOwner_ = &self;
        graphicSeen_ = self.components().size();
        graphic_ = Graphic(self);
        graphicColor_ = GraphicColor(self);
      }
      if (curve.property == AnimProperty::Enabled) {
        if (graphic_) graphic_->enabled = v[0] >= 0.5f;
      } else if (Color* c = graphicColor_) {
        if (curve.property == AnimProperty::Color)
          *c = {v[0], v[1], v[2], v[3]};
        else
          c->a = v[0];
      }
      continue;
    }
    switch (curve.property) {
      case AnimProperty::LocalPosition:
        o->SetLocalPosition({v[0], v[1], v[2]});
        break;
      case AnimProperty::LocalScale:
        o->SetLocalScale({v[0], v[1], v[2]});
        break;
      case AnimProperty::Color:
        if (Color* c = GraphicColor(*o)) *c = {v[0], v[1], v[2], v[3]};
        break;
      case AnimProperty::Alpha:
        if (Color* c = GraphicColor(*o)) c->a = v[0];
        break;
      case AnimProperty::Enabled:
        if (Component* g = Graphic(*o)) g->enabled = v[0] >= 0.5f;
        break;
      case AnimProperty::Active:
        // Called only on a real change. Switching an object off may take this animator with it,
        // and then the remaining curves are not written.
        if (o->activeSelf() != (v[0] >= 0.5f)) o->SetActive(v[0] >= 0.5f);
        if (!IsLive()) return;
        break;
    }
  }
}

void Animator::OnAnimate(float dt) {
  if (!Resolve() || resolved_->states.empty()) return;
  if (state_ < 0) Enter(resolved_->defaultState);
  TakeTransitions();
  // Read after the transition, so a state just entered starts its window at 0 and an event at time
  // 0 is included once time moves.
  const double from = time_;
  const double step =
      static_cast<double>(dt) * speed * resolved_->states[static_cast<size_t>(state_)].speed;
  // A zero or negative speed freezes the time rather than playing backwards; the pose is still
  // written.
  if (step > 0.0) time_ += step;
  FireEvents(from, time_);
  if (!IsLive()) return;
  ApplyPose();
}

// The next animated frame starts again from the default state at time 0; parameters keep their
// values.
void Animator::OnDisable() { state_ = -1; }

// Forces a fresh Resolve and a start from the default state. params_ is not cleared, and the
// target caches need no reset because they compare their stored owner with the current object.
void Animator::OnCloned(const Component&) {
  resolved_ = nullptr;
  resolvedName_.clear();
  paramIndex_.clear();
  state_ = -1;
  time_ = 0.0;
  reportedMissing_ = false;
  reportedOps_.clear();
}

}  // namespace bs
