#include <gtest/gtest.h>

#include <cmath>

#include "actors/mover_player.h"
#include "actors/zona_player.h"
#include "actors_fixture.h"

namespace bs::test {
namespace {

// Waypoints A (0, 0), B (3, 0), C (3, 4); speed 5 at 0.02 s steps walks 0.1 a step.
struct Path {
  ActorsWorld aw;
  Object* a = aw.Make("PuntoA", {0, 0, 0});
  Object* b = aw.Make("PuntoB", {3, 0, 0});
  Object* c;
  Object* player = nullptr;
  MoverPlayer* mover = nullptr;

  explicit Path(Vec3 start, Vec3 cPos = {3, 4, 0}) : c(aw.Make("PuntoC", cPos)) {
    player = aw.Make("Player", start, [&](Object& o) {
      o.tag = "Player";
      mover = o.AddComponent<MoverPlayer>();
      mover->puntoA = a;
      mover->puntoB = b;
      mover->puntoC = c;
    });
  }
};

void ExpectAt(const Object* o, Vec3 p) {
  EXPECT_FLOAT_EQ(o->Position().x, p.x);
  EXPECT_FLOAT_EQ(o->Position().y, p.y);
  EXPECT_FLOAT_EQ(o->Position().z, p.z);
}

TEST(MoverPlayerTest, WalksAOverBToCOnceAndStops) {
  Path p({0, 0, 0});
  p.aw.Frames(5);
  ExpectAt(p.player, {0, 0, 0});  // standing until told to walk

  p.mover->walk = true;
  int steps = 0, onB = -1;
  Vec3 before{};
  while (p.mover->walk && steps < 200) {
    before = p.player->Position();
    p.aw.Frames(1);
    ++steps;
    const Vec3 at = p.player->Position();
    if (onB < 0 && PositionsEqual(at, {3, 0, 0})) onB = steps;
    // Never off the path: first along y = 0, then along x = 3 (B counts within 0.00001).
    EXPECT_TRUE(at.y == 0.f || std::fabs(at.x - 3.f) < 1e-5f) << at.x << ", " << at.y;
  }
  // 3 units then 4 units at 0.1 a step; float sums may need one step more or less.
  EXPECT_GE(onB, 30);
  EXPECT_LE(onB, 31);
  EXPECT_GE(steps, onB + 40);
  EXPECT_LE(steps, onB + 41);
  // The walk ends on the step that starts on C, and that step lands exactly on it.
  EXPECT_TRUE(PositionsEqual(before, {3, 4, 0}));
  ExpectAt(p.player, {3, 4, 0});
  EXPECT_GT(p.player->Up().y, 0.95f);  // facing C, within the last slerp remainder

  p.aw.Frames(20);
  ExpectAt(p.player, {3, 4, 0});
}

TEST(MoverPlayerTest, OnCEachLaterPressTurnsOneStepTowardMinusNinety) {
  Path p({0, 0, 0});
  p.mover->walk = true;
  for (int i = 0; i < 200 && p.mover->walk; ++i) p.aw.Frames(1);
  ASSERT_FALSE(p.mover->walk);

  // Standing exactly on C, the vector to the target is zero: the wanted rotation is -90.
  for (int press = 0; press < 2; ++press) {
    const Quat expect = Quat::Slerp(p.player->Rotation(), Quat::FromZ(-90.f), 0.1f);
    p.mover->walk = true;
    p.aw.Frames(1);
    EXPECT_FALSE(p.mover->walk);
    ExpectAt(p.player, {3, 4, 0});
    EXPECT_NEAR(p.player->Rotation().ZDegrees(), expect.ZDegrees(), 1e-3f);
    // No further turn without a press.
    const float settled = p.player->Rotation().ZDegrees();
    p.aw.Frames(10);
    EXPECT_FLOAT_EQ(p.player->Rotation().ZDegrees(), settled);
  }
}

TEST(MoverPlayerTest, TurnsTowardTargetByStepFraction) {
  Path p({0, 0, 0});
  p.mover->walk = true;
  p.aw.Frames(1);
  // Wanted -90 degrees (facing +x); one step turns 0.02 * 5 = a tenth of the way.
  const Quat expect = Quat::Slerp(Quat::Identity(), Quat::FromZ(-90.f), 0.1f);
  EXPECT_NEAR(p.player->Rotation().ZDegrees(), expect.ZDegrees(), 1e-3f);
  EXPECT_NEAR(p.player->Rotation().ZDegrees(), 351.f, 1e-3f);
}

TEST(MoverPlayerTest, StartingPointDecidesTheWalk) {
  struct Case {
    const char* name;
    Vec3 start;
    bool walkAfter;
    Vec3 after;  // position after one step
  };
  const Case cases[] = {
      {"on none: no target, no move", {1, 1, 0}, true, {1, 1, 0}},
      {"on B: straight for C", {3, 0, 0}, true, {3, 0.1f, 0}},
      {"on C: stops at once", {3, 4, 0}, false, {3, 4, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Path p(c.start);
    p.mover->walk = true;
    p.aw.Frames(1);
    EXPECT_EQ(p.mover->walk, c.walkAfter);
    ExpectAt(p.player, c.after);
  }
}

TEST(MoverPlayerTest, WaypointOffThePlaneIsNeverReached) {
  Path p({3, 0, 0}, {3, 4, 0.001f});
  p.mover->walk = true;
  p.aw.Frames(100);
  ExpectAt(p.player, {3, 4, 0});
  EXPECT_TRUE(p.mover->walk);
}

// A zone with a trigger the pointer can press, and a player whose hit area can enter it.
struct Zone {
  Path path{{0, 0, 0}};
  Object* zone = nullptr;
  ZonaPlayer* zona = nullptr;
  BoxCollider* playerBox = nullptr;

  Zone() {
    ActorsWorld& aw = path.aw;
    zone = aw.Make("Zona", {-5, 3, 0}, [&](Object& o) {
      AddBox(o, {2, 2}, true);
      zona = o.AddComponent<ZonaPlayer>();
      zona->movPlayer = path.mover;
    });
    // The player's body sits in the zone; only its collider's switch decides presence.
    path.player->SetPosition({-5, 3, 0});
    AddBody(*path.player, BodyType::Kinematic);
    playerBox = AddBox(*path.player, {0.5f, 0.5f}, true);
    playerBox->enabled = false;
    aw.Frames(1);
  }
};

TEST(ZonaPlayerTest, PressStartsTheWalkUnlessThePlayerIsInside) {
  Zone z;
  ActorsWorld& aw = z.path.aw;

  z.playerBox->enabled = true;
  aw.Frames(1);
  ASSERT_TRUE(z.zona->enZona);
  aw.PressAt({-5.5f, 3.5f});
  EXPECT_FALSE(z.path.mover->walk);
  EXPECT_EQ(aw.LogCount("pulsado zona 1"), 0);

  z.playerBox->enabled = false;  // back at rest: the hit area leaves the zone
  aw.Frames(1);
  ASSERT_FALSE(z.zona->enZona);
  aw.PressAt({-5.5f, 3.5f});
  EXPECT_TRUE(z.path.mover->walk);
  EXPECT_EQ(aw.LogCount("pulsado zona 1"), 1);

  // Already walking: nothing changes but the line is written again.
  aw.PressAt({-4.5f, 2.5f});
  EXPECT_TRUE(z.path.mover->walk);
  EXPECT_EQ(aw.LogCount("pulsado zona 1"), 2);
  ASSERT_EQ(aw.svc.log.Lines().size(), 2u);
  EXPECT_EQ(aw.svc.log.Lines()[0].level, LogLevel::Info);
}

TEST(ZonaPlayerTest, OnlyThePlayerCountsAsInside) {
  Zone z;
  ActorsWorld& aw = z.path.aw;
  aw.Make("Bala", {-5, 3, 0}, [](Object& o) {
    o.tag = "BalaEnemy";
    AddBody(o, BodyType::Dynamic);
    AddBox(o, {0.2f, 0.2f}, false);
  });
  aw.Frames(2);
  EXPECT_FALSE(z.zona->enZona);
  aw.PressAt({-5.5f, 3.5f});
  EXPECT_TRUE(z.path.mover->walk);
}

}  // namespace
}  // namespace bs::test

namespace bs::test {
namespace {

TEST(MoverPlayerTest, MissingWaypointOrWalkerLeavesThePlayerStanding) {
  Path p({0, 0, 0});
  p.mover->puntoC = nullptr;
  p.mover->walk = true;
  p.aw.Frames(5);
  ExpectAt(p.player, {0, 0, 0});
  EXPECT_TRUE(p.mover->walk);

  Object* zone = p.aw.Make("Zona", {0, 0, 0}, [](Object& o) { o.AddComponent<ZonaPlayer>(); });
  zone->GetComponent<ZonaPlayer>()->OnPress();  // no walker set: nothing to start, no crash
}

}  // namespace
}  // namespace bs::test
