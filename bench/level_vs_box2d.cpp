// The engine's cost over Box2D's own. The busiest test level runs in the engine with every
// game component (enemies patrolling and looking ahead by ray, player, HUD, controllers) and
// bullets bouncing at constant speed; beside it a world built directly on Box2D holds the same
// walls, the same kinematic enemies with their sight rays and the same bullets, stepped at the
// same fixed step. Each benchmark steps both, one after the other, and reports the ratio.
//
// In both, bullets pass enemies and the player (their layers do not meet) and never run out
// of bounces or time, so what is measured stays the same over the run; the player is on the layer
// rays skip, so enemies keep walking instead of stopping to shoot.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actors/enemy.h"
#include "app/register_game.h"
#include "platform/core/world.h"
#include "platform/data/register_platform.h"
#include "platform/host/headless_host.h"
#include "platform/physics/physics.h"
#include "weapon/proyectil.h"

namespace {

// The thread's own CPU time: the machine is shared, and time spent waiting for a core would
// land on whichever side happened to be running.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<Clock, duration>;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(duration(static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec));
  }
};

constexpr float kStep = 0.02f;
constexpr float kBulletSpeed = 20.f;
constexpr int kEnemyLayer = 10;
constexpr int kBatch = 20;         // steps timed together, alternating between the two worlds
constexpr int kWarmUpSteps = 100;  // 2 s of play before the scaling figures are timed
constexpr int kScalingBatches = 15;  // then 6 s of play timed

// The same random numbers on both sides.
struct Lcg {
  uint32_t s = 12345;
  float Next(float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(s >> 8) / 16777216.f;
  }
};

struct BoxDesc {
  b2Vec2 center;
  float angle;
  b2Vec2 half;
  bool trigger;
};

struct EnemyDesc {
  BoxDesc box;
  b2Vec2 a, b;
  float speed, vision, turnRate;
};

struct BulletDesc {
  b2Vec2 at, velocity;
};

// What the raw world is made of, read off the engine's level once it has started.
struct Layout {
  std::vector<BoxDesc> walls;  // static colliders, solid or trigger
  std::vector<BoxDesc> player;
  std::vector<EnemyDesc> enemies;
  std::vector<BulletDesc> bullets;
};

BoxDesc Describe(const bs::BoxCollider& c) {
  const bs::Object& o = c.object();
  const bs::Vec3 s = o.LossyScale();
  const bs::Vec3 p = o.TransformPoint({c.offset.x, c.offset.y, 0.f});
  const bs::Quat q = o.Rotation();
  return {b2Vec2(p.x, p.y), 2.f * std::atan2(q.z, q.w),
          b2Vec2(std::fabs(c.size.x * s.x) * 0.5f, std::fabs(c.size.y * s.y) * 0.5f), c.isTrigger};
}

// ---------------------------------------------------------------- the engine's side

// What each extra room holds.
enum class Room { EnemyAndBullet, Enemy, Bullet };
// How the rooms lie: in a row, each between the same two neighbours however many there are, or
// in a square, where the more rooms the more of them have neighbours on all sides.
enum class Arrangement { Row, Square };

// The busiest test level, optionally with extra cells far from its arena, each a walled 4 x 4
// room holding one patrolling enemy, one bullet or both; side by side, so neighbours' walls
// lie on one another.
class EngineLevel {
 public:
  EngineLevel(int bullets, int cells, Room room = Room::EnemyAndBullet,
              Arrangement arrangement = Arrangement::Square)
      : host_(Options(), Register) {
    std::string error;
    if (!host_.LoadContent(&error) || !host_.LoadScene("TestPatrol", &error)) {
      std::fprintf(stderr, "level_vs_box2d: %s\n", error.c_str());
      std::abort();
    }
    bs::World& w = host_.world();
    // Bullets meet walls only; the player is where rays do not look.
    bs::WorldSettings s = w.settings();
    auto ignore = [&](int a, int b) {
      s.collisionMatrix[a] &= ~(1u << b);
      s.collisionMatrix[b] &= ~(1u << a);
    };
    ignore(bs::kIgnoreRaycastLayer, kEnemyLayer);
    w.ApplySettings(s);
    for (Object* o : w.FindAllWithTag("Enemy")) o->layer = kEnemyLayer;
    if (Object* p = w.FindWithTag("Player")) p->layer = bs::kIgnoreRaycastLayer;
    bulletTemplate_ = w.FindTemplate("BalaEnemy");
    if (auto* pr = bulletTemplate_->GetComponent<Proyectil>()) pr->maximosRebotes = 1 << 30;
    for (int i = 0; i < cells; ++i) AddCell(i, cells, room, arrangement);
    for (int i = 0; i < bullets; ++i) {
      const float deg = rng_.Next(0.f, 360.f);
      Fire({rng_.Next(-7.f, 7.f), rng_.Next(-3.5f, 3.5f)}, deg);
    }
    host_.RunFrame();  // bodies exist from here
    // A bullet's lifetime ends it after a few seconds: these fly as long as the benchmark.
    for (Object* b : w.FindAllWithTag("BalaEnemy"))
      if (auto* pr = b->GetComponent<Proyectil>()) pr->CancelCalls("DestruirBala");
  }

  void Step() { host_.RunFrame(); }
  bs::World& world() { return host_.world(); }

  // The raw world's copy of what the level holds now.
  Layout Describe() {
    Layout l;
    bs::World& w = host_.world();
    for (bs::BoxCollider* c : w.FindAllOfType<bs::BoxCollider>()) {
      if (!c->enabled) continue;
      bs::Object& o = c->object();
      if (auto* e = o.GetComponent<Enemy>()) {
        if (!e->puntoA || !e->puntoB) continue;
        const bs::Vec3 a = e->puntoA->Position(), b = e->puntoB->Position();
        l.enemies.push_back({::Describe(*c), b2Vec2(a.x, a.y), b2Vec2(b.x, b.y), e->speed,
                             e->rangoVision, e->rotSpeed});
      } else if (o.tag == "Player") {
        l.player.push_back(::Describe(*c));
      } else if (o.tag == "BalaEnemy") {
        bs::Rigidbody* rb = o.GetComponent<bs::Rigidbody>();
        const bs::Vec2 v = rb->Velocity();
        l.bullets.push_back({b2Vec2(o.Position().x, o.Position().y), b2Vec2(v.x, v.y)});
      } else if (!c->attachedRigidbody()) {
        l.walls.push_back(::Describe(*c));
      }
    }
    return l;
  }

 private:
  using Object = bs::Object;
  static bs::HeadlessOptions Options() {
    bs::HeadlessOptions o;
    o.contentDir = BANKSHOT_CONTENT_DIR;
    o.seed = 1;
    o.frameDt = kStep;
    o.network = "local";
    return o;
  }
  static void Register(bs::Registry& r) {
    bs::RegisterPlatformComponents(r);
    RegisterGameComponents(r);
  }
  void Fire(bs::Vec2 at, float deg) {
    const bs::Vec2 dir{std::cos(deg * bs::kDeg2Rad), std::sin(deg * bs::kDeg2Rad)};
    Object* b = host_.world().Spawn(bulletTemplate_, {at.x, at.y, 0.f},
                                    bs::Quat::FromZ(bs::FacingAngle(dir.x, dir.y)));
    b->GetComponent<bs::Rigidbody>()->SetVelocity(dir * kBulletSpeed);
  }
  Object* Wall(bs::Vec2 at, bs::Vec2 size) {
    bs::World& w = host_.world();
    Object* o = w.NewObject("CellWall");
    o->SetLocalPosition({at.x, at.y, 0.f});
    o->AddComponent<bs::BoxCollider>()->size = size;
    w.Bring(o);
    return o;
  }
  Object* Point(bs::Vec2 at) {
    bs::World& w = host_.world();
    Object* o = w.NewObject("CellPoint");
    o->SetLocalPosition({at.x, at.y, 0.f});
    w.Bring(o);
    return o;
  }
  void AddCell(int i, int cells, Room room, Arrangement arrangement) {
    constexpr float kCell = 4.f;
    const int cols = arrangement == Arrangement::Row
                         ? cells
                         : static_cast<int>(std::ceil(std::sqrt(static_cast<float>(cells))));
    const bs::Vec2 o{100.f + kCell * static_cast<float>(i % cols),
                     kCell * static_cast<float>(i / cols)};
    const bs::Vec2 mid = o + bs::Vec2{kCell * 0.5f, kCell * 0.5f};
    // Each room has its own walls, so no wall spans the grid.
    Wall({mid.x, o.y}, {kCell, 0.2f});
    Wall({mid.x, o.y + kCell}, {kCell, 0.2f});
    Wall({o.x, mid.y}, {0.2f, kCell});
    Wall({o.x + kCell, mid.y}, {0.2f, kCell});
    bs::World& w = host_.world();
    if (room != Room::Bullet) AddEnemy(o, mid);
    if (room != Room::Enemy) Fire({mid.x, mid.y + 0.8f}, rng_.Next(0.f, 360.f));
  }
  void AddEnemy(bs::Vec2 o, bs::Vec2 mid) {
    constexpr float kCell = 4.f;
    bs::World& w = host_.world();
    Object* enemyTemplate = w.FindTemplate("Enemy");
    Object* a = Point({o.x + 0.8f, mid.y - 0.6f});
    Object* b = Point({o.x + kCell - 0.8f, mid.y - 0.6f});
    Object* templ = enemyTemplate;
    auto* te = templ->GetComponent<Enemy>();
    te->puntoA = a;
    te->puntoB = b;
    Object* e = w.Spawn(templ, a->localPosition, bs::Quat::Identity());
    e->layer = kEnemyLayer;
  }

  bs::HeadlessHost host_;
  Object* bulletTemplate_ = nullptr;
  Lcg rng_;
};

// ---------------------------------------------------------------- the raw Box2D side

class RawLevel : b2ContactListener {
 public:
  // Turning enemies come round to their way a share of the angle a step, as the game's do;
  // else they face it at once.
  explicit RawLevel(const Layout& l, bool turning = false)
      : world_(b2Vec2(0.f, 0.f)), turning_(turning) {
    world_.SetAllowSleeping(false);
    world_.SetContactListener(this);
    for (const BoxDesc& w : l.walls) Static(w, kWall);
    for (const BoxDesc& p : l.player) Static(p, kPlayer);
    for (const EnemyDesc& e : l.enemies) {
      Enemy en;
      en.body = Body(b2_kinematicBody, e.box, kEnemy);
      en.a = e.a;
      en.b = e.b;
      en.target = e.b;
      en.speed = e.speed;
      en.vision = e.vision;
      en.turnRate = e.turnRate;
      enemies_.push_back(en);
    }
    for (const BulletDesc& b : l.bullets) {
      BoxDesc box{b.at, 0.f, b2Vec2(0.1f, 0.1f), false};
      b2Body* body = Body(b2_dynamicBody, box, kBullet);
      body->SetBullet(true);
      body->SetFixedRotation(true);
      body->SetLinearVelocity(b.velocity);
      bullets_.push_back(body);
    }
  }

  void Step() {
    // Reading the thread's clock costs about as much as a third of this step: only where the
    // phases are asked for, so a side-by-side ratio times the same work on both sides.
    if (phases) {
      const auto t0 = Clock::now();
      for (Enemy& e : enemies_) Patrol(e);
      patrolSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    } else {
      for (Enemy& e : enemies_) Patrol(e);
    }
    world_.Step(kStep, 8, 3);
    // Box2D's own timers (by the clock, not the thread's CPU): where its step goes.
    const b2Profile& p = world_.GetProfile();
    collideMs += p.collide;
    solveMs += p.solve;
    toiMs += p.solveTOI;
    // Constant speed: a bounce mirrors the velocity, never slows it.
    for (b2Body* b : bullets_) {
      b2Vec2 v = b->GetLinearVelocity();
      const float len = v.Length();
      if (len > 0.f) b->SetLinearVelocity((kBulletSpeed / len) * v);
    }
  }
  int sightings = 0, touches = 0;
  bool phases = false;       // time the enemies' share apart
  double patrolSeconds = 0;  // enemies' rays and moves, outside Box2D's step
  double collideMs = 0, solveMs = 0, toiMs = 0;

 private:
  enum : uint16 { kWall = 1, kPlayer = 2, kEnemy = 4, kBullet = 8 };
  struct Enemy {
    b2Body* body;
    b2Vec2 a, b, target;
    float speed, vision, turnRate;
  };
  struct Closest : b2RayCastCallback {
    b2Fixture* hit = nullptr;
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float t) override {
      if (f->GetFilterData().categoryBits & (kPlayer | kBullet)) return -1.f;  // rays skip them
      hit = f;
      return t;
    }
  };

  void Patrol(Enemy& e) {
    const b2Vec2 p = e.body->GetPosition();
    const float angle = e.body->GetAngle();
    // Its sight first, from where it stands, then a step towards its waypoint.
    const b2Vec2 look(-std::sin(angle), std::cos(angle));
    const b2Vec2 eye = p + 0.2f * look;
    Closest c;
    world_.RayCast(&c, eye, eye + e.vision * look);
    sightings += c.hit != nullptr;
    b2Vec2 d = e.target - p;
    const float len = d.Length();
    const float reach = e.speed * kStep;
    b2Vec2 next = len <= reach ? e.target : p + (reach / len) * d;
    if (len <= reach) e.target = e.target == e.a ? e.b : e.a;
    const float facing = std::atan2(d.y, d.x) - b2_pi * 0.5f;
    if (!turning_) return e.body->SetTransform(next, facing);
    // The shorter way round, by the share the game's enemies turn in a step.
    const float turn = std::remainder(facing - angle, 2.f * b2_pi);
    e.body->SetTransform(next, angle + turn * std::min(1.f, kStep * e.turnRate));
  }
  void BeginContact(b2Contact*) override { ++touches; }
  b2Body* Static(const BoxDesc& d, uint16 category) { return Body(b2_staticBody, d, category); }
  b2Body* Body(b2BodyType type, const BoxDesc& d, uint16 category) {
    b2BodyDef bd;
    bd.type = type;
    bd.position = d.center;
    bd.angle = d.angle;
    bd.allowSleep = false;
    b2Body* body = world_.CreateBody(&bd);
    b2PolygonShape shape;
    shape.SetAsBox(d.half.x, d.half.y);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.density = 1.f;
    fd.friction = 0.f;
    fd.restitution = category == kBullet ? 1.f : 0.f;
    fd.isSensor = d.trigger;
    fd.filter.categoryBits = category;
    // Bullets meet walls only (and walls meet them back); the rest meets all but bullets.
    fd.filter.maskBits = category == kBullet ? uint16(kWall)
                         : category == kWall ? uint16(0xffff)
                                             : uint16(0xffff & ~kBullet);
    body->CreateFixture(&fd);
    return body;
  }

  b2World world_;
  bool turning_;
  std::vector<Enemy> enemies_;
  std::vector<b2Body*> bullets_;
};

// Steps both worlds in alternating batches; the benchmark's own time is the engine's.
void RunSideBySide(benchmark::State& state, EngineLevel& engine, RawLevel& raw) {
  double engineSeconds = 0, rawSeconds = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kBatch; ++i) engine.Step();
    auto t1 = Clock::now();
    for (int i = 0; i < kBatch; ++i) raw.Step();
    auto t2 = Clock::now();
    const double e = std::chrono::duration<double>(t1 - t0).count();
    engineSeconds += e;
    rawSeconds += std::chrono::duration<double>(t2 - t1).count();
    steps += kBatch;
    state.SetIterationTime(e);
  }
  state.counters["engine_us_per_step"] = engineSeconds / static_cast<double>(steps) * 1e6;
  state.counters["raw_us_per_step"] = rawSeconds / static_cast<double>(steps) * 1e6;
  state.counters["ratio"] = rawSeconds > 0 ? engineSeconds / rawSeconds : 0;
  // Bounces off walls per step on the raw side: bullets must meet walls there too.
  state.counters["raw_touches_per_step"] =
      static_cast<double>(raw.touches) / static_cast<double>(std::max<int64_t>(steps, 1));
  // Still in flight at the end: the engine's bullets must not have gone anywhere.
  state.counters["engine_bullets"] =
      static_cast<double>(engine.world().FindAllWithTag("BalaEnemy").size());
}

// The busiest test level with 0, 2, 8 and 24 bullets in flight.
void BM_LevelVsBox2D(benchmark::State& state) {
  EngineLevel engine(static_cast<int>(state.range(0)), 0);
  RawLevel raw(engine.Describe());
  RunSideBySide(state, engine, raw);
  state.counters["bullets"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LevelVsBox2D)
    ->Arg(0)
    ->Arg(2)
    ->Arg(8)
    ->Arg(24)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// The same level with N more rooms, each an enemy and a bullet (K 0), an enemy alone (1) or a
// bullet alone (2), in a row (A 0) or a square (A 1): the cost of a step should grow with N and
// no faster. In a row every room has the same surroundings at 10 rooms as at 1000, so what a
// room costs can only change with the size of the world; in a square most rooms of a thousand
// have neighbours all round, within a sight ray's reach on every side, and most of ten do not.
//
// What a room adds is the step's time less that of the level with no room added, and at 10
// rooms that difference is a few µs of a 20 µs step: a base timed apart, in another minute,
// moved it by a third. So the base level steps here too, a batch of it after every batch of
// the rooms', each side timed by the thread's CPU, and the figures are medians of the
// batches, which one batch slowed by a neighbour's build does not move.
//
// per_room_us is what a room adds to the engine's step, raw_per_room_us to Box2D's alone and
// own_per_room_us the engine's own share (the difference); *_vs_10 are each over its value at
// 10 rooms (goal: at most 2 at 1000). Box2D's share is split into its enemies' rays and moves
// (raw_patrol_per_room_us) and its step's collide, solve and time-of-impact phases by its own
// timers (raw_collide_per_room_us, raw_solve_per_room_us, raw_toi_per_room_us).
void BM_LevelScaling(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  const Room room = static_cast<Room>(state.range(1));
  const Arrangement arrangement = static_cast<Arrangement>(state.range(2));
  EngineLevel base(0, 0);
  RawLevel baseRaw(base.Describe(), true);
  EngineLevel engine(0, cells, room, arrangement);
  RawLevel raw(engine.Describe(), true);
  raw.phases = baseRaw.phases = true;
  // An enemy starts its patrol a second in, when its first return-to-patrol call comes due;
  // until then it stands looking along its long axis, and its pending calls are still piling
  // up. Timing starts once every side walks and holds as many calls as it ever will.
  for (int i = 0; i < kWarmUpSteps; ++i) base.Step(), baseRaw.Step(), engine.Step(), raw.Step();
  struct Side {
    std::vector<double> us;  // per step, one entry a batch
    double patrol = 0, collide = 0, solve = 0, toi = 0;
  };
  Side e, r, be, br;
  auto timed = [](Side& side, auto& level) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kBatch; ++i) level.Step();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    side.us.push_back(s / kBatch * 1e6);
    return s;
  };
  auto rawTimed = [&](Side& side, RawLevel& level) {
    const double p0 = level.patrolSeconds, c0 = level.collideMs, s0 = level.solveMs,
                 t0 = level.toiMs;
    timed(side, level);
    side.patrol += (level.patrolSeconds - p0) * 1e6 / kBatch;
    side.collide += (level.collideMs - c0) * 1e3 / kBatch;
    side.solve += (level.solveMs - s0) * 1e3 / kBatch;
    side.toi += (level.toiMs - t0) * 1e3 / kBatch;
  };
  for (auto _ : state) {
    state.SetIterationTime(timed(e, engine));
    rawTimed(r, raw);
    timed(be, base);
    rawTimed(br, baseRaw);
  }
  const double n = static_cast<double>(cells);
  const double batches = static_cast<double>(std::max<size_t>(e.us.size(), 1));
  const double perRoom = (Median(e.us) - Median(be.us)) / n;
  const double rawPerRoom = (Median(r.us) - Median(br.us)) / n;
  // Box2D's parts are means: its timers are the clock's, and a sum of parts needs means.
  auto part = [&](double Side::*f) { return (r.*f - br.*f) / batches / n; };
  const double figures[] = {perRoom, rawPerRoom, perRoom - rawPerRoom};
  const char* names[] = {"per_room", "raw_per_room", "own_per_room"};
  state.counters["engine_us_per_step"] = Median(e.us);
  state.counters["raw_us_per_step"] = Median(r.us);
  state.counters["ratio"] = Median(e.us) / Median(r.us);
  state.counters["rooms"] = cells;
  for (int k = 0; k < 3; ++k) state.counters[std::string(names[k]) + "_us"] = figures[k];
  state.counters["raw_patrol_per_room_us"] = part(&Side::patrol);
  state.counters["raw_collide_per_room_us"] = part(&Side::collide);
  state.counters["raw_solve_per_room_us"] = part(&Side::solve);
  state.counters["raw_toi_per_room_us"] = part(&Side::toi);
  state.counters["engine_bullets"] =
      static_cast<double>(engine.world().FindAllWithTag("BalaEnemy").size());
  static std::map<int64_t, std::vector<double>> atTen;  // by room kind and arrangement
  const int64_t kind = state.range(1) * 2 + state.range(2);
  if (cells == 10) atTen[kind] = {figures[0], figures[1], figures[2]};
  auto ten = atTen.find(kind);
  if (ten != atTen.end())
    for (int k = 0; k < 3; ++k)
      state.counters[std::string(names[k]) + "_vs_10"] = figures[k] / ten->second[k];
  state.SetLabel(std::string(room == Room::EnemyAndBullet ? "enemy+bullet"
                             : room == Room::Enemy        ? "enemy"
                                                          : "bullet") +
                 (arrangement == Arrangement::Row ? " in a row" : " in a square"));
}
BENCHMARK(BM_LevelScaling)
    ->ArgsProduct({{10, 30, 100, 300, 1000}, {0, 1, 2}, {0, 1}})
    // The same steps in every run: the bullets' paths, and with them the contacts Box2D
    // holds, change over a run, so a window of varying length would time varying work.
    ->Iterations(kScalingBatches)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
