#pragma once
#include <memory>
#include <string>

#include "app/register_game.h"
#include "platform/core/world.h"
#include "platform/data/register_platform.h"
#include "platform/data/registry.h"
#include "platform/host/press_system.h"
#include "platform/physics/physics.h"
#include "support/test_services.h"

namespace bs::test {

// A world with every engine and game type, stepped one 0.02 s frame (one physics step) at a time.
class ActorsWorld {
 public:
  static constexpr float kStep = 0.02f;

  ActorsWorld() {
    RegisterPlatformComponents(reg);
    RegisterGameComponents(reg);
    world = std::make_unique<World>(reg, svc.Bundle());
    InstallPressSystem(*world);
  }

  World& w() { return *world; }

  // A live object at `pos`, with whatever `build` adds before it joins the world.
  template <class Build>
  Object* Make(const std::string& name, Vec3 pos, Build&& build, Object* parent = nullptr) {
    Object* o = world->NewObject(name, parent);
    o->SetLocalPosition(pos);
    build(*o);
    if (!parent) world->Bring(o);
    return o;
  }
  Object* Make(const std::string& name, Vec3 pos = {}) {
    return Make(name, pos, [](Object&) {});
  }

  void Frames(int n, float dt = kStep) {
    for (int i = 0; i < n; ++i) world->Frame(dt);
  }
  // Game time of the last frame run.
  float Time() const { return static_cast<float>(world->NowPrecise()); }

  // Present in the scene, active or not, and not removed.
  bool Exists(const std::string& name) const {
    for (Object* o : world->objects())
      if (o->name == name && !o->destroyed()) return true;
    return false;
  }

  // One frame with the pointer pressed over a world point, then one with it released.
  void PressAt(Vec2 at) {
    PointerState& p = world->pointer();
    p.screenPosition = WorldToScreen(*world, at);
    p.held = p.pressedThisFrame = true;
    world->Frame(kStep);
    p.held = p.pressedThisFrame = false;
    p.releasedThisFrame = true;
    world->Frame(kStep);
    p.releasedThisFrame = false;
  }

  int LogCount(const std::string& line) const {
    int n = 0;
    for (const LogLine& l : svc.log.Lines())
      if (l.text == line) ++n;
    return n;
  }

  Registry reg;
  TestServices svc;
  std::unique_ptr<World> world;
};

inline BoxCollider* AddBox(Object& o, Vec2 size, bool trigger) {
  auto* c = o.AddComponent<BoxCollider>();
  c->size = size;
  c->isTrigger = trigger;
  return c;
}

inline Rigidbody* AddBody(Object& o, BodyType type) {
  auto* rb = o.AddComponent<Rigidbody>();
  rb->bodyType = type;
  rb->gravityScale = 0.f;
  return rb;
}

}  // namespace bs::test
