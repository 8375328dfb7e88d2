/*
 * Checks raycasts and point queries, including how soon they notice changes made by code. The ray
 * tests share a row of boxes along +x and ask for the nearest hit under a reach and a layer mask.
 * Many of them run no step between a change and the query, because switches, new objects and moved
 * bodies must show at once, whereas plain colliders that were moved are checked after a step. The
 * point test then covers which colliders are returned and in what order.
 */
#include <limits>

#include "physics_test_support.h"

namespace bs::test {
namespace {

// Along +x from the origin: a trigger at x = 1, a wall at x = 2 (layer 2), a wall at x = 4.
class RaycastTest : public PhysicsTest {
 protected:
  void SetUp() override {
    zone = Box("Zone", {1.f, 0.f}, {0.2f, 2.f}, true);
    hidden = Box("Hidden", {2.f, 0.f}, {0.2f, 2.f});
    hidden->layer = kIgnoreRaycastLayer;
    wall = Box("Wall", {4.f, 0.f}, {0.2f, 2.f});
    for (Object* o : {zone, hidden, wall}) w.Bring(o);
  }
  // Reduces a raycast to the object it hit, or null for a miss, so that cases can compare plain
  // pointers.
  Object* Hit(Vec2 from, Vec2 dir, float reach = std::numeric_limits<float>::infinity(),
              uint32_t mask = kDefaultRaycastLayers) {
    auto h = w.physics().Raycast(from, dir, reach, mask);
    return h ? &h->collider->object() : nullptr;
  }
  Object* zone = nullptr;
  Object* hidden = nullptr;
  Object* wall = nullptr;
};

TEST_F(RaycastTest, FirstHitCarriesPointNormalAndDistance) {
  auto h = w.physics().Raycast({0.f, 0.5f}, {3.f, 0.f});  // direction need not be unit length
  ASSERT_TRUE(h);
  EXPECT_EQ(h->collider, &ColliderOf(zone));  // triggers are reported
  // The zone is 0.2 wide at x = 1, so its near face is at 0.9. The distance is in world units:
  // counted in multiples of the direction (3, 0) it would be 0.3.
  EXPECT_NEAR(h->point.x, 0.9f, 1e-5f);
  EXPECT_NEAR(h->point.y, 0.5f, 1e-5f);
  EXPECT_NEAR(h->normal.x, -1.f, 1e-5f);
  EXPECT_NEAR(h->normal.y, 0.f, 1e-5f);
  EXPECT_NEAR(h->distance, 0.9f, 1e-5f);

  auto back = w.physics().Raycast({10.f, 0.f}, {-1.f, 0.f});
  ASSERT_TRUE(back);
  EXPECT_EQ(&back->collider->object(), wall);
  EXPECT_NEAR(back->normal.x, 1.f, 1e-5f);
  // From x = 10 the ray meets the wall's far face at 4.1, and 10 - 4.1 = 5.9.
  EXPECT_NEAR(back->distance, 5.9f, 1e-4f);
}

TEST_F(RaycastTest, WhatARaySkips) {
  struct Case {
    const char* what;
    Vec2 from, dir;
    float reach;
    uint32_t mask;
    Object* expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // A ray starting inside a collider passes over that collider. From x = 1.5 the wall's face at
  // 3.9 is 2.4 away, so a reach of 2.3 misses and 2.45 hits. The mask ~1u drops layer 0, which
  // holds zone and wall, and leaves the hidden box. A zero direction or zero reach gives no hit.
  const Case cases[] = {
      {"origin inside the trigger", {1.f, 0.f}, {1.f, 0.f}, inf, kDefaultRaycastLayers, wall},
      {"layer 2 hit when asked", {1.5f, 0.f}, {1.f, 0.f}, inf, kAllLayers, hidden},
      {"mask without layer 0", {0.f, 0.f}, {1.f, 0.f}, inf, ~1u, hidden},
      {"too short", {1.5f, 0.f}, {1.f, 0.f}, 2.3f, kDefaultRaycastLayers, nullptr},
      {"just long enough", {1.5f, 0.f}, {1.f, 0.f}, 2.45f, kDefaultRaycastLayers, wall},
      {"pointing away", {0.f, 0.f}, {-1.f, 0.f}, inf, kDefaultRaycastLayers, nullptr},
      {"no direction", {0.f, 0.f}, {0.f, 0.f}, inf, kDefaultRaycastLayers, nullptr},
      {"zero length", {0.f, 0.f}, {1.f, 0.f}, 0.f, kDefaultRaycastLayers, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(Hit(c.from, c.dir, c.reach, c.mask), c.expected) << c.what;
}

TEST_F(RaycastTest, UnlimitedRayReachesFarWalls) {
  Object* far = Box("Far", {0.f, 3000.f}, {2.f, 0.2f});
  w.Bring(far);
  auto h = w.physics().Raycast({0.f, 0.f}, {0.f, 1.f});
  ASSERT_TRUE(h);
  EXPECT_EQ(&h->collider->object(), far);
  // The box is 0.2 high, so its lower face is at 3000 - 0.1. The tolerance is wider because floats
  // are coarser at this size.
  EXPECT_NEAR(h->distance, 2999.9f, 1e-2f);
}

// Hooks switch colliders on and off between steps; rays see it at once.
TEST_F(RaycastTest, SwitchingAColliderIsSeenAtOnce) {
  ColliderOf(zone).enabled = false;
  // The hidden box at x = 2 is left out by the default mask, so the wall is next in line behind
  // the zone.
  EXPECT_EQ(Hit({0.f, 0.f}, {1.f, 0.f}), wall);
  ColliderOf(zone).enabled = true;
  EXPECT_EQ(Hit({0.f, 0.f}, {1.f, 0.f}), zone);
  zone->SetActive(false);
  EXPECT_EQ(Hit({0.f, 0.f}, {1.f, 0.f}), wall);
  // A step must not bring the deactivated collider back.
  Steps(1);
  EXPECT_EQ(Hit({0.f, 0.f}, {1.f, 0.f}), wall);
  zone->SetActive(true);
  EXPECT_EQ(Hit({0.f, 0.f}, {1.f, 0.f}), zone);
}

// Bodies (enemies, the player) are moved by code between rays; plain colliders by the next step.
TEST_F(RaycastTest, ObjectMovedByCodeIsHitWhereItNowIs) {
  Object* guard = Box("Guard", {0.f, 5.f}, {0.5f, 0.5f}, true);
  Body(guard, BodyType::Kinematic);
  w.Bring(guard);
  Steps(1);
  guard->SetLocalPosition({0.5f, 0.f, 0.f});
  // The guard's near face is now at x = 0.25, in front of the zone's at 0.9, and no step has run
  // since the move.
  EXPECT_EQ(Hit({0.f, 0.f}, {1.f, 0.f}), guard);
  guard->SetLocalPosition({0.5f, 5.f, 0.f});
  EXPECT_EQ(Hit({0.f, 0.f}, {1.f, 0.f}), zone);

  wall->SetLocalPosition({3.f, 0.f, 0.f});
  zone->SetLocalPosition({1.f, 5.f, 0.f});
  // Neither box has a body, so the step is what carries their moves over. With the zone lifted out
  // of the way, the wall's face at 3 - 0.1 = 2.9 is the first hit.
  Steps(1);
  auto h = w.physics().Raycast({0.f, 0.f}, {1.f, 0.f});
  ASSERT_TRUE(h);
  EXPECT_EQ(&h->collider->object(), wall);
  EXPECT_NEAR(h->distance, 2.9f, 1e-5f);
}

// Between steps a ray sees only what the world noted as changed: a body below a moved parent
// and an object brought in since count as changed too.
TEST_F(RaycastTest, BodyBelowAMovedParentAndANewObjectAreHitAtOnce) {
  Object* rig = w.NewObject("Rig");
  rig->SetLocalPosition({0.f, 5.f, 0.f});
  Object* eye = Box("Eye", {0.5f, 0.f}, {0.5f, 0.5f}, true);
  // Passing false keeps the local position, so the eye sits at (0.5, 5) in the world until the rig
  // comes down to the origin.
  eye->SetParent(rig, false);
  Body(eye, BodyType::Kinematic);
  w.Bring(rig);
  Steps(1);
  EXPECT_EQ(Hit({0.f, 0.f}, {1.f, 0.f}), zone);
  rig->SetLocalPosition({0.f, 0.f, 0.f});
  EXPECT_EQ(Hit({0.f, 0.f}, {1.f, 0.f}), eye);
  rig->SetLocalRotation(Quat::FromZ(90.f));  // the eye swings up to (0, 0.5)
  // The eye now covers y 0.25 to 0.75, so a ray along y = 0 passes under it, while one going up
  // from (0, -1) meets it.
  EXPECT_EQ(Hit({0.f, 0.f}, {1.f, 0.f}), zone);
  EXPECT_EQ(Hit({0.f, -1.f}, {0.f, 1.f}), eye);

  Object* late = Box("Late", {0.2f, -3.f}, {0.2f, 0.2f});
  w.Bring(late);
  EXPECT_EQ(Hit({0.2f, -5.f}, {0.f, 1.f}), late);
}

TEST_F(PhysicsTest, PointQueryFindsCollidersTopmostFirst) {
  Object* low = Box("Low", {0.f, 0.f}, {2.f, 2.f});
  Object* high = Box("High", {0.5f, 0.f}, {2.f, 2.f}, true);
  Object* off = Box("Off", {0.f, 0.f}, {2.f, 2.f});
  ColliderOf(off).enabled = false;
  Object* aside = Box("Aside", {0.f, 0.f}, {2.f, 2.f});
  aside->layer = 5;
  for (Object* o : {low, high, off, aside}) w.Bring(o);

  auto names = [&](uint32_t mask) {
    std::vector<std::string> out;
    // The point (0.2, 0) lies in all four boxes, so what is missing from the result was dropped by
    // the mask or by being switched off.
    for (Collider* c : w.physics().OverlapPoint({0.2f, 0.f}, mask)) out.push_back(c->object().name);
    return out;
  };
  // Without drawing orders, later colliders are on top.
  EXPECT_EQ(names(~(1u << 5)), (std::vector<std::string>{"High", "Low"}));
  EXPECT_EQ(names(kAllLayers), (std::vector<std::string>{"Aside", "High", "Low"}));
  // A higher key comes first, which lifts Low to the front. Aside and High tie at 0 and fall back
  // to the later collider first.
  w.physics().sortKey = [&](const Object& o) { return &o == low ? 10 : 0; };
  EXPECT_EQ(names(kAllLayers), (std::vector<std::string>{"Low", "Aside", "High"}));
  // High spans x -0.5 to 1.5 and the others end at 1, so just High contains 1.2.
  EXPECT_TRUE(w.physics().OverlapPoint({1.2f, 0.f}, kAllLayers).size() == 1u);
  EXPECT_TRUE(w.physics().OverlapPoint({5.f, 5.f}).empty());
}

}  // namespace
}  // namespace bs::test
