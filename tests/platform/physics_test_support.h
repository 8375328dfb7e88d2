/*
 * Provides the world, helpers and recording component that the physics tests are built on. A test
 * makes objects, sets them up, passes them to World::Bring and runs frames; the probes on those
 * objects then hold what the hooks delivered. Probes also write to one log owned by the fixture,
 * which shows the order of hooks across objects.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/physics.h"
#include "platform/physics/register_physics.h"
#include "support/test_services.h"

namespace bs::test {

// Writes every physics hook it gets as "object:event:other", in arrival order.
class Probe : public Component {
 public:
  // Shared by all probes and owned by the running fixture; while it is null, probes still count
  // but write no lines.
  static inline std::vector<std::string>* log = nullptr;
  int enters = 0, exits = 0;
  std::vector<Collision> hits;
  std::vector<uint64_t> enterSteps, exitSteps;

  void OnTriggerEnter(Collider& other) override {
    ++enters;
    // The count is read inside the hook, so a hook in the very first step records 0.
    enterSteps.push_back(world().StepCount());
    Note("enter", other.object());
  }
  void OnTriggerExit(Collider& other) override {
    ++exits;
    exitSteps.push_back(world().StepCount());
    Note("exit", other.object());
  }
  void OnCollision(const Collision& c) override {
    // A copy is kept, so tests can read the report after the hook has returned.
    hits.push_back(c);
    Note("hit", *c.other);
  }

 private:
  void Note(const char* what, const Object& other) {
    if (log) log->push_back(object().name + ":" + what + ":" + other.name);
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() {
    RegisterPhysicsComponents(reg);
    reg.Add<Probe>("Probe");
    Probe::log = &log;
  }
  // The log is declared after the world and so is destroyed before it. Clearing the pointer first
  // keeps a hook run during teardown from writing to a dead vector.
  ~PhysicsTest() override { Probe::log = nullptr; }

  // A box object, with a probe, not yet brought into the world.
  Object* Box(const std::string& name, Vec2 at, Vec2 size, bool trigger = false) {
    Object* o = w.NewObject(name);
    o->SetLocalPosition({at.x, at.y, 0.f});
    auto* c = o->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    o->AddComponent<Probe>();
    return o;
  }
  // Expects an object not yet brought in when the type and velocity are to hold from its first
  // step.
  Rigidbody* Body(Object* o, BodyType type, Vec2 velocity = {}) {
    auto* rb = o->AddComponent<Rigidbody>();
    rb->bodyType = type;
    rb->SetVelocity(velocity);
    return rb;
  }
  // Dereferences without a check, so the object must have come from Box or been given the
  // component by hand.
  static Probe& ProbeOf(Object* o) { return *o->GetComponent<Probe>(); }
  static BoxCollider& ColliderOf(Object* o) { return *o->GetComponent<BoxCollider>(); }
  void Steps(int n) {
    // One physics step per frame is what the tests' arithmetic counts on.
    for (int i = 0; i < n; ++i) w.Frame(0.02f);
  }

  // Members are built in this order, and the world takes the registry and services, so both must
  // stay above it.
  Registry reg;
  TestServices svc;
  World w{reg, svc.Bundle()};
  std::vector<std::string> log;
};

}  // namespace bs::test
