// The engine's cost over Box2D's own.
//
// BM_LevelVsBox2D plays real levels from four chapters in the engine with every game
// component, the player's bullets kept at B in flight: they bounce, kill the enemies they pass
// through, stop at their bounce limit and end after 5 s, and each that ends is fired again.
// Beside it the same level is built directly on Box2D from the engine's own Box2D world, body
// for body, and played by a minimal program doing what play needs and no more. Both hold the
// same solid contacts and make the same bounces; the benchmark checks that before it times.
//
// BM_LevelScaling steps the busiest test level with many more rooms beside it. There bullets
// pass enemies and the player (their layers do not meet) and never run out of bounces or
// time, so what is measured stays the same over the run; the player is on the layer rays
// skip, so enemies keep walking instead of stopping to shoot.
#include <benchmark/benchmark.h>
#include <box2d/b2_distance.h>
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
#include "actors/rotar_objecto.h"
#include "app/register_game.h"
#include "platform/core/world.h"
#include "platform/data/register_platform.h"
#include "platform/host/headless_host.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_internal.h"
#include "state/game_control.h"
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
      // Static, as the engine holds a body that code moves and that has no velocity.
      en.body = Body(b2_staticBody, e.box, kEnemy);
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

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// ---------------------------------------------------------------- real levels, played

// Levels from four chapters, by name, so that a redesigned level is what is measured.
const char* const kPlayedLevels[] = {"Level12", "Level25", "Level45", "Level80"};
constexpr int kEpisodeSteps = 300;  // 6 s from the level's start, then it starts again
constexpr int kCheckEpisodes = 3;   // played untimed first, to compare what both sides did
constexpr int kLifetimeSteps = 250;  // a bullet's 5 s

// What a side did over some steps.
struct Tally {
  int64_t contacts = 0;  // Box2D's solid contacts, summed over steps
  int64_t bounces = 0;   // bullets' mirrors off them
  int64_t kills = 0;
  int64_t fired = 0;
};

// Where bullet n of an episode goes: the same on both sides.
float ShotDegrees(int n) {
  Lcg g;
  g.s = 977u + 7919u * static_cast<uint32_t>(n);
  g.Next(0.f, 1.f);
  return g.Next(0.f, 360.f);
}

// The game: a level as the scene list has it, the player's bullets fired from where he stands
// and kept at B in flight (a bullet stopped at its bounce limit, or at the end of its 5 s, is
// replaced at once). They kill the enemies they pass; those die as in play. The player is on
// the layer rays skip, so no enemy sees him and none shoots.
class PlayedLevel {
 public:
  PlayedLevel(std::string scene, int bullets)
      : host_(Options(), Register), scene_(std::move(scene)), bullets_(bullets) {
    std::string error;
    if (!host_.LoadContent(&error)) Fail(error);
  }

  void Start() {
    std::string error;
    if (!host_.LoadScene(scene_, &error)) Fail(error);
    bs::World& w = host_.world();
    player_ = w.FindWithTag("Player");
    if (!player_) Fail(scene_ + " has no player");
    player_->layer = bs::kIgnoreRaycastLayer;
    gCon_ = w.FindWithTag("MainCamera")->GetComponent<GameControl>();
    template_ = w.FindTemplate("BalaPlayer");
    flying_.clear();
    shots_ = 0;
    host_.RunFrame();  // first-frame hooks have run and every body exists
    bouncesSeen_ = gCon_->contadorRebotes;
  }

  // One step with its firing: what the game does in a frame of play.
  void Step() {
    Refill();
    host_.RunFrame();
    tally.bounces += gCon_->contadorRebotes - bouncesSeen_;
    bouncesSeen_ = gCon_->contadorRebotes;
    for (Flying& f : flying_) ++f.age;
  }

  void CountKills() {
    for (Enemy* e : host_.world().FindAllOfType<Enemy>()) tally.kills += e->dead;
  }
  // Box2D's contacts after a step: its narrow phase's work. The engine's are all solid.
  void CountContacts() {
    tally.contacts += host_.world().physics().impl().b2->GetContactCount();
  }

  bs::World& world() { return host_.world(); }
  bs::Vec2 Muzzle() const { return {player_->Position().x, player_->Position().y}; }
  const GameControl& gameControl() const { return *gCon_; }
  Tally tally;

 private:
  struct Flying {
    bs::Object* bullet;
    bs::BoxCollider* collider;
    int age;
  };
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
  [[noreturn]] static void Fail(const std::string& what) {
    std::fprintf(stderr, "level_vs_box2d: %s\n", what.c_str());
    std::abort();
  }
  // A bullet is in flight until it stops (its collider goes off) or its lifetime removes it,
  // at the end of the frame its fifth second ends; it is let go of just before.
  void Refill() {
    size_t kept = 0;
    for (const Flying& f : flying_)
      if (f.collider->enabled && f.age < kLifetimeSteps) flying_[kept++] = f;
    flying_.resize(kept);
    while (static_cast<int>(flying_.size()) < bullets_) Fire();
  }
  void Fire() {
    const float deg = ShotDegrees(shots_++);
    const bs::Vec2 dir{std::cos(deg * bs::kDeg2Rad), std::sin(deg * bs::kDeg2Rad)};
    const bs::Vec2 at = Muzzle();
    bs::Object* b = host_.world().Spawn(template_, {at.x, at.y, 0.f},
                                        bs::Quat::FromZ(bs::FacingAngle(dir.x, dir.y)));
    b->GetComponent<bs::Rigidbody>()->SetVelocity(dir * kBulletSpeed);
    flying_.push_back({b, b->GetComponent<bs::BoxCollider>(), 0});
    ++tally.fired;
  }

  bs::HeadlessHost host_;
  std::string scene_;
  int bullets_;
  bs::Object* player_ = nullptr;
  bs::Object* template_ = nullptr;
  GameControl* gCon_ = nullptr;
  std::vector<Flying> flying_;
  int shots_ = 0;
  int bouncesSeen_ = 0;
};

// The same level on Box2D alone, copied from the engine's own Box2D world once the level has
// started: every body of the same type (a resting or code-moved enemy and a turning bar are
// static there, as the engine holds them), in the same place, with the same shapes. Only what
// play needs is copied: the enemies' boxes, which only rays and the bullets' sweeps look at,
// and the solid colliders; the triggers nothing here uses (the player's, the off-screen
// destroyers) are left out. Bullets mirror off walls at unchanged speed as the game's do, stop
// at their bounce limit (a second enemy in one flight lifts it by one, theirs and the level's),
// end after 5 s and kill the enemies they enter; enemies cast their sight ray every step and
// walk their patrol.
class PlayedRaw : b2ContactListener {
 public:
  PlayedRaw() : world_(b2Vec2(0.f, 0.f)) {}

  void Build(PlayedLevel& level) {
    Clear();
    bs::World& w = level.world();
    muzzle_ = b2Vec2(level.Muzzle().x, level.Muzzle().y);
    nextSeq_ = 1u << 30;
    shots_ = 0;
    owed_ = wanted;  // the first bullets go at the first step, as the engine's driver fires them
    limit_ = level.gameControl().maximosRebotes;
    world_.SetContactListener(this);
    // Box2D lists bodies and fixtures newest first: made in that order reversed, they are
    // made in the order the engine made them.
    std::vector<b2Body*> bodies;
    for (b2Body* b = w.physics().impl().b2->GetBodyList(); b; b = b->GetNext())
      bodies.push_back(b);
    for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) Copy(**it);
    for (RawEnemy& e : enemies_) e.fixture->GetUserData().pointer = reinterpret_cast<uintptr_t>(&e);
  }

  void Step() {
    for (RawEnemy& e : enemies_)
      if (!e.dead) Look(e), Walk(e);
    // A bullet at its limit stops before the step, and is replaced a step later, when the
    // game's driver finds it stopped; one whose 5 s are up is replaced now and flies this
    // step out, as the engine removes it at the end of the frame.
    int now = owed_;
    owed_ = 0;
    size_t kept = 0;
    for (RawBullet& b : bullets_) {
      if (b.bounces >= b.limit) {
        world_.DestroyBody(b.body);
        ++owed_;
        continue;
      }
      if (b.age == kLifetimeSteps) ++now, b.expiring = true;
      bullets_[kept++] = b;
    }
    bullets_.resize(kept);
    for (; now > 0; --now) Fire();
    for (size_t i = 0; i < bullets_.size(); ++i) {
      RawBullet& b = bullets_[i];
      b.body->GetUserData().pointer = static_cast<uintptr_t>(i + 1);
      b.lastVelocity = b.body->GetLinearVelocity();
      b.from = b.body->GetTransform();
    }
    begun_.clear();
    world_.Step(kStep, 8, 3);
    // A pair begun twice in one step (through the time-of-impact pass) is one bounce.
    std::stable_sort(begun_.begin(), begun_.end(),
                     [](const Begun& x, const Begun& y) { return x.key < y.key; });
    for (size_t k = 0; k < begun_.size(); ++k)
      if (k == 0 || begun_[k - 1].key != begun_[k].key)
        Bounce(bullets_[begun_[k].bullet], begun_[k].normal);
    for (RawBullet& b : bullets_) Enter(b);
    for (RawEnemy& e : enemies_)
      if (e.dead && e.fixture) {
        e.body->DestroyFixture(e.fixture);
        e.fixture = nullptr;
      }
    for (RawRotor& r : rotors_) {
      r.rotation = (r.turn * r.rotation).Normalized();
      r.body->SetTransform(r.body->GetPosition(), bs::ZRadians(r.rotation));
    }
    kept = 0;
    for (RawBullet& b : bullets_) {
      ++b.age;
      if (b.expiring) world_.DestroyBody(b.body);
      else bullets_[kept++] = b;
    }
    bullets_.resize(kept);
    ++steps_;
  }

  void CountKills() {
    for (const RawEnemy& e : enemies_) tally.kills += e.dead;
  }
  void CountContacts() {
    for (const b2Contact* c = world_.GetContactList(); c; c = c->GetNext())
      tally.contacts += !c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor();
  }

  int wanted = 0;  // bullets kept in flight
  Tally tally;
  int64_t sightings = 0;

 private:
  enum : uint16 { kSolid = 1, kEnemySensor = 2, kBullet = 4 };
  struct RawEnemy {
    b2Body* body;
    b2Fixture* fixture;
    b2Vec2 eye;  // in the enemy's frame
    b2Vec2 a, b, target;
    bs::Vec3 position, axis;
    bs::Quat rotation;
    float speed, turn, vision;
    int walkFrom;
    bool dead = false;
  };
  struct RawRotor {
    b2Body* body;
    bs::Quat turn, rotation;
  };
  struct RawBullet {
    b2Body* body;
    b2Vec2 lastVelocity;
    uint64_t seq;  // made after every wall, in order, as the engine numbers its colliders
    int bounces = 0, enemies = 0, limit = 0, age = 0;
    b2Transform from;
    bool expiring = false;
  };
  struct Begun {
    uint64_t key;  // the order the engine hands a step's contacts out in: wall, then bullet
    size_t bullet;
    b2Vec2 normal;
  };
  struct Closest : b2RayCastCallback {
    const b2Fixture* self = nullptr;
    bool hit = false;
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float t) override {
      if (f == self || (f->GetFilterData().categoryBits & kBullet)) return -1.f;
      hit = true;
      return t;
    }
  };

  void Clear() {
    for (b2Body* b = world_.GetBodyList(); b;) {
      b2Body* next = b->GetNext();
      world_.DestroyBody(b);
      b = next;
    }
    enemies_.clear();
    rotors_.clear();
    bullets_.clear();
    steps_ = 0;
    owed_ = 0;
  }

  void Copy(const b2Body& from) {
    struct Part {
      const b2Fixture* fixture;
      uint16 category;
    };
    std::vector<Part> parts;
    Enemy* enemy = nullptr;
    RotarObjecto* rotor = nullptr;
    for (const b2Fixture* f = from.GetFixtureList(); f; f = f->GetNext()) {
      const bs::Object& o = bs::ColliderOf(f)->object();
      if (!enemy) enemy = o.GetComponent<Enemy>();
      for (const bs::Object* x = &o; x && !rotor; x = x->parent())
        rotor = x->GetComponent<RotarObjecto>();
      if (o.GetComponent<Enemy>() && f->IsSensor()) parts.push_back({f, kEnemySensor});
      else if (!f->IsSensor()) parts.push_back({f, kSolid});
    }
    if (parts.empty()) return;
    b2BodyDef bd;
    bd.type = from.GetType();
    bd.position = from.GetPosition();
    bd.angle = from.GetAngle();
    bd.allowSleep = false;
    b2Body* body = world_.CreateBody(&bd);
    b2Fixture* sensor = nullptr;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
      b2FixtureDef fd;
      fd.shape = it->fixture->GetShape();
      fd.density = it->fixture->GetDensity();
      fd.friction = it->fixture->GetFriction();
      fd.restitution = it->fixture->GetRestitution();
      fd.isSensor = it->fixture->IsSensor();
      fd.filter.categoryBits = it->category;
      // Enemies' boxes make no contacts: the sweep below finds the bullets in them.
      fd.filter.maskBits = it->category == kSolid ? kBullet : 0;
      b2Fixture* made = body->CreateFixture(&fd);
      made->GetUserData().pointer = bs::ColliderOf(it->fixture)->impl()->seq;
      if (it->category == kEnemySensor) sensor = made;
    }
    if (enemy && sensor && enemy->puntoA && enemy->puntoB && !enemy->dead) {
      const bs::Object& o = enemy->object();
      RawEnemy e{};
      e.body = body;
      e.fixture = sensor;
      const bs::Vec3 eye = enemy->puntoVision ? enemy->puntoVision->Position() : o.Position();
      e.eye = b2MulT(body->GetTransform().q, b2Vec2(eye.x, eye.y) - body->GetPosition());
      e.a = b2Vec2(enemy->puntoA->Position().x, enemy->puntoA->Position().y);
      e.b = b2Vec2(enemy->puntoB->Position().x, enemy->puntoB->Position().y);
      e.target = e.b;
      e.speed = enemy->speed;
      e.turn = kStep * enemy->rotSpeed;
      e.vision = enemy->rangoVision;
      e.position = o.Position();
      e.rotation = o.Rotation();
      e.axis = enemy->sentidoGiro ? bs::Vec3{0.f, 0.f, -1.f} : bs::Vec3{0.f, 0.f, 1.f};
      // The first return to patrol comes due this long after the enemy's first step.
      e.walkFrom = static_cast<int>(std::lround(enemy->tiempoVolverAPatrullar / kStep));
      enemies_.push_back(e);
    }
    if (rotor)
      rotors_.push_back({body,
                         bs::Quat::AngleAxis(kStep * static_cast<float>(rotor->speed), {0.f, 0.f, -1.f}),
                         rotor->object().Rotation()});
  }

  void Look(RawEnemy& e) {
    const b2Transform& xf = e.body->GetTransform();
    const b2Vec2 look = xf.q.GetYAxis();
    const b2Vec2 eye = b2Mul(xf, e.eye);
    Closest c;
    c.self = e.fixture;
    world_.RayCast(&c, eye, eye + e.vision * look);
    sightings += c.hit;
  }

  void Walk(RawEnemy& e) {
    if (e.speed == 0.f || steps_ < e.walkFrom) return;
    const bs::Vec3 a{e.a.x, e.a.y, 0.f}, b{e.b.x, e.b.y, 0.f};
    if (bs::PositionsEqual(e.position, a)) e.target = e.b;
    if (bs::PositionsEqual(e.position, b)) e.target = e.a;
    const bs::Vec3 goal{e.target.x, e.target.y, 0.f};
    const bs::Quat wanted = bs::Quat::AngleAxis(
        bs::FacingAngle(goal.x - e.position.x, goal.y - e.position.y), e.axis);
    e.rotation = bs::Quat::Slerp(e.rotation, wanted, e.turn);
    e.position = bs::MoveTowards2D(e.position, goal, e.speed * kStep);
    e.body->SetTransform(b2Vec2(e.position.x, e.position.y), bs::ZRadians(e.rotation));
  }

  // A fast bullet must not pass an enemy between two steps, so, as the game's rule is, the
  // box it swept over the step is what meets them: the enemies' boxes in Box2D's tree under
  // the swept bounds, each tested against the hull of where the bullet was and is.
  void Enter(RawBullet& b) {
    const b2PolygonShape& box = *static_cast<const b2PolygonShape*>(b.body->GetFixtureList()->GetShape());
    const b2Transform& to = b.body->GetTransform();
    struct Query : b2QueryCallback {
      b2Vec2 hull[2 * b2_maxPolygonVertices];
      int n = 0;
      RawBullet* bullet;
      PlayedRaw* raw;
      bool ReportFixture(b2Fixture* f) override {
        if (!(f->GetFilterData().categoryBits & kEnemySensor)) return true;
        auto* e = reinterpret_cast<RawEnemy*>(f->GetUserData().pointer);
        if (e->dead) return true;
        const b2PolygonShape& s = *static_cast<const b2PolygonShape*>(f->GetShape());
        b2Vec2 local[2 * b2_maxPolygonVertices];
        const b2Transform& xf = f->GetBody()->GetTransform();
        for (int i = 0; i < n; ++i) local[i] = b2MulT(xf, hull[i]);
        b2DistanceInput in;
        in.proxyA.Set(local, n, 0.f);
        in.proxyB.Set(s.m_vertices, s.m_count, 0.f);
        in.transformA.SetIdentity();
        in.transformB.SetIdentity();
        in.useRadii = false;
        b2SimplexCache cache;
        cache.count = 0;
        b2DistanceOutput out;
        b2Distance(&out, &cache, &in);
        if (out.distance < 10.f * b2_epsilon) {
          e->dead = true;
          if (++bullet->enemies >= 2) ++bullet->limit, ++raw->limit_;
        }
        return true;
      }
    } q;
    q.bullet = &b;
    q.raw = this;
    b2AABB bounds;
    bounds.lowerBound = bounds.upperBound = b2Mul(to, box.m_vertices[0]);
    for (int i = 0; i < box.m_count; ++i) {
      q.hull[q.n++] = b2Mul(to, box.m_vertices[i]);
      q.hull[q.n++] = b2Mul(b.from, box.m_vertices[i]);
    }
    for (int i = 0; i < q.n; ++i) {
      bounds.lowerBound = b2Min(bounds.lowerBound, q.hull[i]);
      bounds.upperBound = b2Max(bounds.upperBound, q.hull[i]);
    }
    world_.QueryAABB(&q, bounds);
  }

  // The game's own float steps, so both sides' paths stay the same to the bit as long as they
  // can (the engine's sines and arc tangents are its own, for the same results everywhere).
  void Bounce(RawBullet& b, b2Vec2 n) {
    const bs::Vec2 v{b.lastVelocity.x, b.lastVelocity.y};
    const float s = std::sqrt(v.x * v.x + v.y * v.y);
    const bs::Vec2 d = s > 0.00001f ? v / s : bs::Vec2{};
    const float k = (d.x * n.x + d.y * n.y) * -2.f;
    const bs::Vec2 r{d.x + n.x * k, d.y + n.y * k};
    b.body->SetLinearVelocity(b2Vec2(r.x * s, r.y * s));
    b.body->SetTransform(b.body->GetPosition(), bs::FacingAngle(r.x, r.y) * bs::kDeg2Rad);
    ++b.bounces;
    ++tally.bounces;
  }

  void Fire() {
    const float deg = ShotDegrees(shots_++);
    const bs::Vec2 dir{std::cos(deg * bs::kDeg2Rad), std::sin(deg * bs::kDeg2Rad)};
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position = muzzle_;
    bd.angle = bs::ZRadians(bs::Quat::FromZ(bs::FacingAngle(dir.x, dir.y)));
    bd.bullet = true;
    bd.fixedRotation = true;
    bd.allowSleep = false;
    bd.linearVelocity = b2Vec2(dir.x * kBulletSpeed, dir.y * kBulletSpeed);
    b2Body* body = world_.CreateBody(&bd);
    b2PolygonShape shape;
    shape.SetAsBox(0.1f, 0.1f);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.density = 1.f;
    fd.friction = 0.f;
    fd.restitution = 0.f;
    fd.filter.categoryBits = kBullet;
    fd.filter.maskBits = kSolid;
    body->CreateFixture(&fd);
    RawBullet b;
    b.body = body;
    b.limit = limit_;
    b.seq = nextSeq_++;
    bullets_.push_back(b);
    ++tally.fired;
  }

  void BeginContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    const bool bulletA = fa->GetFilterData().categoryBits & kBullet;
    b2Fixture* bullet = bulletA ? fa : fb;
    b2Fixture* other = bulletA ? fb : fa;
    const size_t i = static_cast<size_t>(bullet->GetBody()->GetUserData().pointer) - 1;
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    begun_.push_back({other->GetUserData().pointer << 32 | bullets_[i].seq, i, wm.normal});
  }

  b2World world_;
  b2Vec2 muzzle_{0.f, 0.f};
  int limit_ = 0;
  int shots_ = 0;
  uint64_t nextSeq_ = 0;
  int owed_ = 0;  // bullets stopped last step, replaced this one
  int steps_ = 0;
  std::vector<RawEnemy> enemies_;
  std::vector<RawRotor> rotors_;
  std::vector<RawBullet> bullets_;
  std::vector<Begun> begun_;
};

// The steady clock's own cost, taken off each timed step: it reads in a few tens of ns, next
// to raw steps of a few µs, and the same amount on both sides would pull the ratio to 1.
double ClockCost() {
  std::vector<double> d;
  for (int i = 0; i < 2001; ++i) {
    const auto a = std::chrono::steady_clock::now();
    const auto b = std::chrono::steady_clock::now();
    d.push_back(std::chrono::duration<double>(b - a).count());
  }
  return Median(d);
}

bool Near(int64_t a, int64_t b) {
  return std::llabs(a - b) <= static_cast<int64_t>(0.02 * static_cast<double>(std::max(a, b)));
}

// A real level in the engine and on raw Box2D, B bullets in flight, stepped a step on each in
// turn; each episode is 6 s from the level's start. Before timing, both play a few episodes
// untimed and must have held the same solid contacts and made the same bounces (within 2 %).
// Each step is timed by the steady clock (the thread's CPU clock costs a µs to read); the
// figures are medians of episodes, which a neighbour taking the core for a moment does not
// move.
void BM_LevelVsBox2D(benchmark::State& state) {
  const std::string scene = kPlayedLevels[state.range(0)];
  const int bullets = static_cast<int>(state.range(1));
  PlayedLevel engine(scene, bullets);
  PlayedRaw raw;
  raw.wanted = bullets;
  auto episode = [&](std::vector<double>* engineTimes, std::vector<double>* rawTimes,
                     double clockCost) {
    engine.Start();
    raw.Build(engine);
    double e = 0, r = 0;
    for (int i = 0; i < kEpisodeSteps; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      engine.Step();
      const auto t1 = std::chrono::steady_clock::now();
      raw.Step();
      const auto t2 = std::chrono::steady_clock::now();
      engine.CountContacts();
      raw.CountContacts();
      e += std::chrono::duration<double>(t1 - t0).count() - clockCost;
      r += std::chrono::duration<double>(t2 - t1).count() - clockCost;
    }
    engine.CountKills();
    raw.CountKills();
    if (engineTimes) engineTimes->push_back(e / kEpisodeSteps), rawTimes->push_back(r / kEpisodeSteps);
    return e;
  };
  for (int i = 0; i < kCheckEpisodes; ++i) episode(nullptr, nullptr, 0);
  const Tally& te = engine.tally;
  const Tally& tr = raw.tally;
  if (!Near(te.contacts, tr.contacts) || !Near(te.bounces, tr.bounces)) {
    std::fprintf(stderr,
                 "level_vs_box2d: %s at %d bullets: the raw world does other work: contacts "
                 "%lld against the engine's %lld, bounces %lld against %lld\n",
                 scene.c_str(), bullets, static_cast<long long>(tr.contacts),
                 static_cast<long long>(te.contacts), static_cast<long long>(tr.bounces),
                 static_cast<long long>(te.bounces));
    std::abort();
  }
  const double steps = kCheckEpisodes * kEpisodeSteps;
  state.counters["contacts_per_step"] = static_cast<double>(te.contacts) / steps;
  state.counters["raw_contacts_per_step"] = static_cast<double>(tr.contacts) / steps;
  state.counters["bounces_per_step"] = static_cast<double>(te.bounces) / steps;
  state.counters["raw_bounces_per_step"] = static_cast<double>(tr.bounces) / steps;
  state.counters["kills"] = static_cast<double>(te.kills) / kCheckEpisodes;
  state.counters["raw_kills"] = static_cast<double>(tr.kills) / kCheckEpisodes;
  state.counters["fired"] = static_cast<double>(te.fired) / kCheckEpisodes;
  const double clockCost = ClockCost();
  std::vector<double> engineTimes, rawTimes;
  for (auto _ : state) state.SetIterationTime(episode(&engineTimes, &rawTimes, clockCost));
  state.counters["engine_us_per_step"] = Median(engineTimes) * 1e6;
  state.counters["raw_us_per_step"] = Median(rawTimes) * 1e6;
  state.counters["ratio"] = Median(engineTimes) / Median(rawTimes);
  state.SetLabel(scene);
}
BENCHMARK(BM_LevelVsBox2D)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 2, 8, 24}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);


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
