#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "physics_test_support.h"

namespace bs::test {
namespace {

using TriggerTest = PhysicsTest;

struct FastCase {
  const char* name;
  BodyType type;
  bool continuous;
};

class FastTriggerTest : public PhysicsTest, public ::testing::WithParamInterface<FastCase> {};

// 1.2 units a step against a 0.3-unit trigger: neither end of the step overlaps it.
TEST_P(FastTriggerTest, FastBodyDoesNotSkipAThinTrigger) {
  Object* zone = Box("Zone", {0.f, 0.f}, {0.3f, 4.f}, true);
  Object* bullet = Box("Bullet", {-0.65f, 0.f}, {0.1f, 0.1f});
  Body(bullet, GetParam().type, {60.f, 0.f})->continuous = GetParam().continuous;
  w.Bring(zone);
  w.Bring(bullet);
  Steps(1);
  ASSERT_GT(bullet->Position().x, 0.2f);  // already past it
  Steps(3);
  EXPECT_EQ(log, (std::vector<std::string>{"Zone:enter:Bullet", "Bullet:enter:Zone",
                                           "Zone:exit:Bullet", "Bullet:exit:Zone"}));
  EXPECT_EQ(ProbeOf(bullet).enterSteps, std::vector<uint64_t>{0});
  EXPECT_EQ(ProbeOf(bullet).exitSteps, std::vector<uint64_t>{1});
}

INSTANTIATE_TEST_SUITE_P(Bodies, FastTriggerTest,
                         ::testing::Values(FastCase{"continuous", BodyType::Dynamic, true},
                                           FastCase{"dynamic", BodyType::Dynamic, false},
                                           FastCase{"kinematic", BodyType::Kinematic, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, KinematicBodyCrossingAStaticTriggerEntersAndLeavesOnce) {
  Object* zone = Box("Zone", {0.f, 0.f}, {1.f, 1.f}, true);
  Object* walker = Box("Walker", {-2.f, 0.f}, {0.5f, 0.5f});
  Body(walker, BodyType::Kinematic, {2.f, 0.f});
  w.Bring(zone);
  w.Bring(walker);
  Steps(100);  // two seconds: from x = -2 to x = 2
  EXPECT_EQ(log, (std::vector<std::string>{"Zone:enter:Walker", "Walker:enter:Zone",
                                           "Zone:exit:Walker", "Walker:exit:Zone"}));
  // Edges meet after 1.25 units (0.625 s) and part after 2.75 units (1.375 s).
  ASSERT_EQ(ProbeOf(zone).enterSteps.size(), 1u);
  EXPECT_NEAR(static_cast<double>(ProbeOf(zone).enterSteps[0]), 31, 1);
  EXPECT_NEAR(static_cast<double>(ProbeOf(zone).exitSteps[0]), 68, 1);
}

// Which pairs of body kinds report triggers: any pair where one side can move.
struct KindCase {
  const char* name;
  std::optional<BodyType> mover;    // none: a plain collider, which is static
  std::optional<BodyType> trigger;  // the trigger's own body
  bool reported;
};

class TriggerKindTest : public PhysicsTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(TriggerKindTest, BodyKindsThatReportTriggers) {
  const KindCase& k = GetParam();
  Object* zone = Box("Zone", {0.f, 0.f}, {1.f, 1.f}, true);
  if (k.trigger) Body(zone, *k.trigger);
  Object* other = Box("Other", {3.f, 0.f}, {1.f, 1.f});
  if (k.mover) Body(other, *k.mover);
  w.Bring(zone);
  w.Bring(other);
  Steps(1);
  other->SetLocalPosition({0.2f, 0.f, 0.f});  // moved by code into the zone
  Steps(2);
  other->SetLocalPosition({3.f, 0.f, 0.f});
  Steps(2);
  int expected = k.reported ? 1 : 0;
  for (Object* o : {zone, other}) {
    EXPECT_EQ(ProbeOf(o).enters, expected) << o->name;
    EXPECT_EQ(ProbeOf(o).exits, expected) << o->name;
  }
}

constexpr auto kDyn = BodyType::Dynamic;
constexpr auto kKin = BodyType::Kinematic;
constexpr auto kSta = BodyType::Static;
INSTANTIATE_TEST_SUITE_P(Pairs, TriggerKindTest,
                         ::testing::Values(KindCase{"dynamic_static", kDyn, std::nullopt, true},
                                           KindCase{"kinematic_static", kKin, std::nullopt, true},
                                           KindCase{"static_static", std::nullopt, std::nullopt,
                                                    false},
                                           KindCase{"staticbody_static", kSta, std::nullopt, false},
                                           KindCase{"static_staticbody", std::nullopt, kSta, false},
                                           KindCase{"dynamic_kinematic", kDyn, kKin, true},
                                           KindCase{"kinematic_kinematic", kKin, kKin, true},
                                           KindCase{"static_kinematic", std::nullopt, kKin, true},
                                           KindCase{"dynamic_dynamic", kDyn, kDyn, true},
                                           KindCase{"kinematic_dynamic", kKin, kDyn, true},
                                           KindCase{"static_dynamic", std::nullopt, kDyn, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, CollisionMatrixKeepsLayersOutOfTriggers) {
  WorldSettings s;
  s.collisionMatrix[8] &= ~(1u << 9);
  s.collisionMatrix[9] &= ~(1u << 8);
  w.ApplySettings(s);
  Object* zone = Box("Zone", {0.f, 0.f}, {1.f, 1.f}, true);
  zone->layer = 9;
  Object* apart = Box("Apart", {0.2f, 0.f}, {0.5f, 0.5f});
  apart->layer = 8;
  Body(apart, BodyType::Kinematic);
  Object* meets = Box("Meets", {-0.2f, 0.f}, {0.5f, 0.5f});
  meets->layer = 7;
  Body(meets, BodyType::Kinematic);
  for (Object* o : {zone, apart, meets}) w.Bring(o);
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Zone:enter:Meets", "Meets:enter:Zone"}));
}

TEST_F(TriggerTest, TwoTriggersOverlappingReportEachOther) {
  Object* zone = Box("Zone", {0.f, 0.f}, {1.f, 1.f}, true);
  Object* sensor = Box("Sensor", {0.5f, 0.f}, {1.f, 1.f}, true);
  Body(sensor, BodyType::Kinematic);
  w.Bring(zone);
  w.Bring(sensor);
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Zone:enter:Sensor", "Sensor:enter:Zone"}));
}

// A kinematic trigger resting on a wall: the state a switch or deactivation interrupts.
class TriggerEndTest : public PhysicsTest {
 protected:
  void SetUp() override {
    wall = Box("Wall", {0.f, 0.f}, {1.f, 1.f});
    enemy = Box("Enemy", {0.3f, 0.f}, {1.f, 1.f}, true);
    Body(enemy, BodyType::Kinematic);
    w.Bring(wall);
    w.Bring(enemy);
    Steps(1);
    ASSERT_EQ(ProbeOf(wall).enters, 1);
    log.clear();
  }
  Object* wall = nullptr;
  Object* enemy = nullptr;
};

TEST_F(TriggerEndTest, SwitchingTheColliderOffEndsTheOverlapWithExits) {
  ColliderOf(enemy).enabled = false;
  Steps(2);
  EXPECT_EQ(log, (std::vector<std::string>{"Wall:exit:Enemy", "Enemy:exit:Wall"}));
  log.clear();
  ColliderOf(enemy).enabled = true;
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Wall:enter:Enemy", "Enemy:enter:Wall"}));
}

TEST_F(TriggerEndTest, DeactivatingTheObjectSendsExitsOnlyToThePartner) {
  enemy->SetActive(false);
  Steps(2);
  EXPECT_EQ(log, (std::vector<std::string>{"Wall:exit:Enemy"}));
  log.clear();
  enemy->SetActive(true);
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Wall:enter:Enemy", "Enemy:enter:Wall"}));
}

TEST_F(TriggerEndTest, DestroyedObjectLeavesSilently) {
  w.Destroy(enemy);
  Steps(3);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(ProbeOf(wall).exits, 0);
  // The world keeps working after the removal.
  Object* next = Box("Next", {0.3f, 0.f}, {1.f, 1.f}, true);
  Body(next, BodyType::Kinematic);
  w.Bring(next);
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Wall:enter:Next", "Next:enter:Wall"}));
}

TEST_F(TriggerTest, ColliderSwitchedOffByAnEarlierHookOfTheStepNeverEnters) {
  // Two bullets reach one enemy in the same step; the enemy's collider goes off at the first.
  struct Dies : Component {
    void OnTriggerEnter(Collider&) override { GetComponent<BoxCollider>()->enabled = false; }
  };
  reg.Add<Dies>("Dies");
  Object* enemy = Box("Enemy", {0.f, 0.f}, {1.f, 1.f}, true);
  enemy->AddComponent<Dies>();
  Object* first = Box("First", {-0.6f, 0.3f}, {0.1f, 0.1f});
  Body(first, BodyType::Dynamic, {10.f, 0.f});
  Object* second = Box("Second", {-0.6f, -0.3f}, {0.1f, 0.1f});
  Body(second, BodyType::Dynamic, {10.f, 0.f});
  w.Bring(enemy);
  w.Bring(first);
  w.Bring(second);
  Steps(3);
  EXPECT_EQ(ProbeOf(enemy).enters, 1);
  EXPECT_EQ(ProbeOf(first).enters, 1);
  EXPECT_EQ(ProbeOf(second).enters, 0);
  EXPECT_EQ(ProbeOf(second).exits, 0);
}

// Searches by tag still find an object destroyed earlier in the frame until the frame ends:
// the level's "no bullet left" test relies on it when the last bullet dies in the frame of the
// final kill. Destroyed from a step hook or a trigger hook, seen from the frame hooks.
struct DestroyFrom {
  const char* name;
  bool fromTrigger;
};
void PrintTo(const DestroyFrom& d, std::ostream* os) { *os << d.name; }

class TagAfterDestroyTest : public PhysicsTest, public ::testing::WithParamInterface<DestroyFrom> {};

TEST_P(TagAfterDestroyTest, TagSearchesSeeItUntilTheFrameEnds) {
  struct Killer : Component {
    Object* victim = nullptr;  // destroyed in the third step hook, when set
    int steps = 0;
    void OnPhysicsStep() override {
      if (++steps == 3 && victim) Destroy(victim);
    }
    void OnTriggerEnter(Collider& other) override {
      if (!victim) Destroy(&other.object());
    }
  };
  struct Watcher : Component {
    std::vector<std::pair<Object*, size_t>> seen;  // per frame: first found, how many
    void OnFrame() override {
      seen.push_back({FindWithTag("Bullet"), world().FindAllWithTag("Bullet").size()});
    }
  };
  reg.Add<Killer>("Killer");
  reg.Add<Watcher>("Watcher");
  // The watcher is made first, so its frame hook cannot run before the destroying hook.
  Object* watch = w.NewObject("Watch");
  auto* watcher = watch->AddComponent<Watcher>();
  w.Bring(watch);
  Object* zone = Box("Destroyer", {0.f, 0.f}, {1.f, 4.f}, true);
  auto* killer = zone->AddComponent<Killer>();
  Object* bullet = Box("Bullet", {-1.2f, 0.f}, {0.2f, 0.2f});
  bullet->tag = "Bullet";
  Body(bullet, BodyType::Kinematic, {10.f, 0.f});  // reaches the zone in its third step
  if (!GetParam().fromTrigger) {
    killer->victim = bullet;
    zone->layer = 5;  // out of the bullet's way
    w.settings().collisionMatrix[5] = 0;
    w.ApplySettings(w.settings());
  }
  w.Bring(zone);
  w.Bring(bullet);
  Steps(2);
  ASSERT_FALSE(bullet->destroyed());
  w.Frame(0.02f);
  // Gone by the frame's end, so only the pointer may be compared now.
  ASSERT_EQ(std::count(w.objects().begin(), w.objects().end(), bullet), 0)
      << "the third step destroys it";
  ASSERT_EQ(watcher->seen.size(), 3u);
  EXPECT_EQ(watcher->seen[2].first, bullet) << "found in the frame it was destroyed in";
  EXPECT_EQ(watcher->seen[2].second, 1u);
  Steps(1);
  ASSERT_EQ(watcher->seen.size(), 4u);
  EXPECT_EQ(watcher->seen[3].first, nullptr) << "gone once that frame ended";
  EXPECT_EQ(watcher->seen[3].second, 0u);
}

INSTANTIATE_TEST_SUITE_P(Hooks, TagAfterDestroyTest,
                         ::testing::Values(DestroyFrom{"PhysicsStep", false},
                                           DestroyFrom{"TriggerEnter", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A crowded world takes the grid pass: each crossing is still reported once, long boxes that
// cover many cells included, and boxes in the same cells that never meet are not paired.
TEST_F(TriggerTest, CrowdedWorldReportsEachCrossingOnce) {
  constexpr int kLanes = 60;
  std::vector<Object*> walkers, zones;
  for (int i = 0; i < kLanes; ++i) {
    const float y = 3.f * static_cast<float>(i);
    Object* zone = Box("Zone", {0.f, y}, {0.5f, 1.f}, true);
    Object* walker = Box("Walker", {-2.f, y}, {0.5f, 0.5f});
    Body(walker, BodyType::Kinematic);
    zones.push_back(zone);
    walkers.push_back(walker);
  }
  // A long gate all walkers cross, and one that moves across every lane.
  Object* gate = Box("Gate", {3.f, 90.f}, {0.5f, 200.f}, true);
  Object* sweeper = Box("Sweeper", {10.f, 90.f}, {0.5f, 200.f}, true);
  Body(sweeper, BodyType::Kinematic);
  for (Object* o : zones) w.Bring(o);
  for (Object* o : walkers) w.Bring(o);
  w.Bring(gate);
  w.Bring(sweeper);
  Steps(1);
  for (int s = 0; s < 10; ++s) {
    for (Object* o : walkers) o->SetLocalPosition(o->localPosition + Vec3{1.f, 0.f, 0.f});
    sweeper->SetLocalPosition(sweeper->localPosition - Vec3{1.f, 0.f, 0.f});
    Steps(1);
  }
  for (int i = 0; i < kLanes; ++i) {
    EXPECT_EQ(ProbeOf(zones[i]).enters, 2) << i;  // its walker, then the sweeper
    EXPECT_EQ(ProbeOf(zones[i]).exits, 1) << i;
    EXPECT_EQ(ProbeOf(walkers[i]).enters, 3) << i;  // its zone, the gate, the sweeper
  }
  EXPECT_EQ(ProbeOf(gate).enters, kLanes + 1);
  EXPECT_EQ(ProbeOf(sweeper).enters, 2 * kLanes + 1);  // every zone and walker, and the gate
}

// A random crowded world on the grid pass: after every step the pairs in contact are exactly
// those whose boxes met during it, worked out here from the boxes alone (movers slide along x,
// so what a box sweeps relative to another is a rectangle). Long boxes, moving and still, and
// pairs of movers are among them.
TEST_F(TriggerTest, CrowdedWorldPairsAreExactlyTheBoxesThatMeet) {
  struct Piece {
    Object* o;
    Vec2 half;
    bool trigger, mover;
    Vec2 from{}, to{};
  };
  std::vector<Piece> pieces;
  uint32_t seed = 99;
  auto rnd = [&](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.f;
  };
  auto add = [&](Vec2 at, Vec2 size, bool trigger, float speed) {
    Object* o = Box("B" + std::to_string(pieces.size()), at, size, trigger);
    if (speed != 0.f) Body(o, BodyType::Kinematic, {speed, 0.f});
    pieces.push_back({o, size * 0.5f, trigger, speed != 0.f});
  };
  for (int i = 0; i < 160; ++i)
    add({rnd(0.f, 40.f), rnd(0.f, 40.f)}, {rnd(0.2f, 3.f), rnd(0.2f, 3.f)}, rnd(0.f, 1.f) < 0.5f,
        0.f);
  for (int i = 0; i < 3; ++i)  // long still walls
    add({rnd(0.f, 40.f), 20.f}, {0.3f, rnd(30.f, 45.f)}, true, 0.f);
  for (int i = 0; i < 60; ++i)
    add({rnd(0.f, 40.f), rnd(0.f, 40.f)}, {rnd(0.2f, 2.f), rnd(0.2f, 2.f)}, rnd(0.f, 1.f) < 0.5f,
        rnd(-60.f, 60.f));
  for (int i = 0; i < 2; ++i)  // long movers
    add({rnd(0.f, 40.f), rnd(0.f, 40.f)}, {rnd(30.f, 45.f), 0.4f}, i == 0, rnd(-30.f, 30.f));
  for (Piece& p : pieces) w.Bring(p.o);
  Steps(1);

  std::set<std::pair<std::string, std::string>> touching;
  size_t read = 0;
  int seen = 0;
  for (int step = 0; step < 40; ++step) {
    for (Piece& p : pieces) p.from = Vec2{p.o->Position().x, p.o->Position().y};
    Steps(1);
    for (Piece& p : pieces) p.to = Vec2{p.o->Position().x, p.o->Position().y};
    for (; read < log.size(); ++read) {
      const std::string& line = log[read];
      const size_t c1 = line.find(':'), c2 = line.find(':', c1 + 1);
      std::string a = line.substr(0, c1), b = line.substr(c2 + 1);
      if (b < a) std::swap(a, b);
      if (line.compare(c1 + 1, c2 - c1 - 1, "enter") == 0)
        touching.insert({a, b});
      else
        touching.erase({a, b});
    }
    std::set<std::pair<std::string, std::string>> expected;
    for (size_t i = 0; i < pieces.size(); ++i)
      for (size_t j = i + 1; j < pieces.size(); ++j) {
        const Piece& a = pieces[i];
        const Piece& b = pieces[j];
        if (!(a.trigger || b.trigger) || !(a.mover || b.mover)) continue;
        const float reachX = a.half.x + b.half.x, reachY = a.half.y + b.half.y;
        const float d0 = a.from.x - b.from.x, d1 = a.to.x - b.to.x;
        if (std::min(d0, d1) > reachX || std::max(d0, d1) < -reachX) continue;
        if (std::fabs(a.to.y - b.to.y) > reachY) continue;
        std::string x = a.o->name, y = b.o->name;
        expected.insert(x < y ? std::make_pair(x, y) : std::make_pair(y, x));
      }
    ASSERT_EQ(touching, expected) << "after step " << step;
    seen += static_cast<int>(expected.size());
  }
  EXPECT_GT(seen, 400) << "the world is crowded enough to prove something";
}

TEST_F(TriggerTest, OnlySwitchedOnComponentsHearOfTriggers) {
  Object* zone = Box("Zone", {0.f, 0.f}, {1.f, 1.f}, true);
  auto* deaf = zone->AddComponent<Probe>();
  deaf->enabled = false;
  Object* walker = Box("Walker", {0.2f, 0.f}, {0.5f, 0.5f});
  Body(walker, BodyType::Kinematic);
  w.Bring(zone);
  w.Bring(walker);
  Steps(1);
  walker->SetLocalPosition({5.f, 0.f, 0.f});
  Steps(1);
  EXPECT_EQ(ProbeOf(zone).enters, 1);
  EXPECT_EQ(ProbeOf(zone).exits, 1);
  EXPECT_EQ(deaf->enters + deaf->exits, 0);
}

// Exits, then enters, then collisions; within each, by the colliders' creation order, not the
// order in which the bodies were made or found.
TEST_F(TriggerTest, HooksOfAStepComeInAFixedOrder) {
  Object* a = Box("A", {0.f, 0.f}, {1.f, 1.f}, true);
  Object* b = Box("B", {10.f, 0.f}, {1.f, 1.f}, true);
  Object* leaving = Box("Leaving", {20.f, 0.f}, {0.5f, 0.5f}, true);
  Object* wall = Box("Wall", {30.f, 0.f}, {0.2f, 4.f});
  Object* intoB = Box("IntoB", {8.f, 0.f}, {0.5f, 0.5f});
  Object* intoA = Box("IntoA", {-2.f, 0.f}, {0.5f, 0.5f});
  Object* ball = Box("Ball", {29.3f, 0.f}, {0.5f, 0.5f});
  Object* stays = Box("Stays", {20.f, 0.f}, {0.5f, 0.5f});
  Body(intoB, BodyType::Kinematic);
  Body(intoA, BodyType::Kinematic);
  Body(ball, BodyType::Dynamic);
  Body(stays, BodyType::Kinematic);
  for (Object* o : {a, b, leaving, wall, intoB, intoA, ball, stays}) w.Bring(o);
  Steps(1);
  ASSERT_EQ(log, (std::vector<std::string>{"Leaving:enter:Stays", "Stays:enter:Leaving"}));
  log.clear();
  intoA->SetLocalPosition({0.f, 0.f, 0.f});
  intoB->SetLocalPosition({10.f, 0.f, 0.f});
  stays->SetLocalPosition({25.f, 0.f, 0.f});
  ball->GetComponent<Rigidbody>()->SetVelocity({30.f, 0.f});
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Leaving:exit:Stays", "Stays:exit:Leaving",
                                           "A:enter:IntoA", "IntoA:enter:A", "B:enter:IntoB",
                                           "IntoB:enter:B", "Wall:hit:Ball", "Ball:hit:Wall"}));
}

}  // namespace
}  // namespace bs::test
