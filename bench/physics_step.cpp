// A level's physics: 20 walls, 6 patrolling enemies with trigger hit areas that look ahead by
// ray, the player's hit area, and 3 bullets bouncing off walls. The game needs 50,000 whole-level
// steps per second on one core, so physics must stay a small part of a step.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/physics.h"
#include "platform/physics/register_physics.h"

namespace {

using namespace bs;

// Walks between two x positions by moving its transform, like an enemy on patrol.
class Patrol : public Component {
 public:
  float from = -5.f, to = 5.f, speed = 5.f;
  int seen = 0;
  void OnPhysicsStep() override {
    Vec3 p = object().Position();
    Vec3 goal{to, p.y, 0.f};
    p = MoveTowards2D(p, goal, speed * DeltaTime());
    if (PositionsEqual(p, goal)) std::swap(from, to);
    object().SetPosition(p);
    Vec2 look = to > from ? Vec2{1.f, 0.f} : Vec2{-1.f, 0.f};
    if (world().physics().Raycast(p.XY() + look * 0.6f, look, 10.f)) ++seen;
  }
};

// Mirrors its recorded velocity at every solid contact, like a bullet.
class Bounce : public Component {
 public:
  Rigidbody* rb = nullptr;
  Vec2 last{};
  void OnFirstFrame() override { rb = GetComponent<Rigidbody>(); }
  void OnPhysicsStep() override { last = rb->Velocity(); }
  void OnCollision(const Collision& c) override {
    if (c.contacts.empty()) return;
    Vec2 n = c.contacts[0].normal;
    float k = -2.f * Dot(last, n);
    Vec2 r = last + n * k;
    rb->SetRotation(FacingAngle(r.x, r.y));
    rb->SetVelocity(r);
  }
};

class Hits : public Component {
 public:
  int count = 0;
  void OnTriggerEnter(Collider&) override { ++count; }
};

struct Level {
  Registry reg;
  World world{reg, Services{}};

  Level() {
    RegisterPhysicsComponents(reg);
    reg.Add<Patrol>("Patrol");
    reg.Add<Bounce>("Bounce");
    reg.Add<Hits>("Hits");
    // An arena 24 by 14 with 16 pillars inside.
    Wall({0.f, 7.f}, {24.f, 0.4f});
    Wall({0.f, -7.f}, {24.f, 0.4f});
    Wall({12.f, 0.f}, {0.4f, 14.f});
    Wall({-12.f, 0.f}, {0.4f, 14.f});
    for (int i = 0; i < 16; ++i) Wall({-9.f + 6.f * (i % 4), -4.5f + 3.f * (i / 4)}, {0.6f, 0.8f});
    for (int i = 0; i < 6; ++i) {
      Object* e = Box("Enemy", {-3.f + i, -6.f + 2.f * i}, {0.8f, 1.f}, true);
      e->AddComponent<Rigidbody>()->bodyType = BodyType::Kinematic;
      auto* p = e->AddComponent<Patrol>();
      p->from = -6.f + i;
      p->to = 6.f - i;
      e->AddComponent<Hits>();
      world.Bring(e);
    }
    Object* player = Box("Player", {-10.5f, 0.f}, {0.8f, 1.f}, true);
    player->AddComponent<Rigidbody>()->bodyType = BodyType::Kinematic;
    player->AddComponent<Hits>();
    world.Bring(player);
    for (int i = 0; i < 3; ++i) {
      Object* b = Box("Bullet", {-10.f + i, 0.5f + 0.5f * i}, {0.1f, 0.1f}, false);
      b->layer = 8;
      auto* rb = b->AddComponent<Rigidbody>();
      rb->continuous = true;
      float a = 0.4f + 0.7f * i;
      rb->SetVelocity({10.f * std::cos(a), 10.f * std::sin(a)});
      b->AddComponent<Bounce>();
      world.Bring(b);
    }
  }
  Object* Box(const char* name, Vec2 at, Vec2 size, bool trigger) {
    Object* o = world.NewObject(name);
    o->SetLocalPosition({at.x, at.y, 0.f});
    auto* c = o->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return o;
  }
  void Wall(Vec2 at, Vec2 size) { world.Bring(Box("Wall", at, size, false)); }
};

// Whole frames with one physics step each: hooks, the ray casts they make, and the step.
void BM_LevelStep(benchmark::State& state) {
  Level level;
  for (int i = 0; i < 50; ++i) level.world.Frame(0.02f);
  for (auto _ : state) level.world.Frame(0.02f);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items/s = steps/s");
}
BENCHMARK(BM_LevelStep);

// The physics step alone (sync, simulate, sync back, trigger pass, dispatch).
void BM_PhysicsStepOnly(benchmark::State& state) {
  Level level;
  for (int i = 0; i < 50; ++i) level.world.Frame(0.02f);
  for (auto _ : state) level.world.physics().Step(0.02f);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhysicsStepOnly);

// One enemy's line of sight.
void BM_Raycast(benchmark::State& state) {
  Level level;
  level.world.Frame(0.02f);
  for (auto _ : state)
    benchmark::DoNotOptimize(level.world.physics().Raycast({-11.f, 0.1f}, {1.f, 0.05f}, 10.f));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Raycast);

}  // namespace

BENCHMARK_MAIN();
