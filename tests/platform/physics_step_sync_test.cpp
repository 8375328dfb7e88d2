// Every way a level can change its physics between steps reaches Box2D by the next step,
// though the step looks again only at colliders that were moved or changed since the last.
#include <cctype>
#include <functional>
#include <optional>
#include <string>

#include "physics_test_support.h"

namespace bs::test {
namespace {

constexpr int kOtherLayer = 9;

struct Case {
  const char* name;
  std::function<void(class StepSyncTest&)> change;
  std::function<void(StepSyncTest&)> check;  // after one step
};

// A wall below a parent, a crate that slides into it, a trigger zone the crate rests in, and
// a guard that stands still: all settled over a few steps before the change.
class StepSyncTest : public PhysicsTest, public ::testing::WithParamInterface<Case> {
 public:
  StepSyncTest() {
    walls = w.NewObject("Walls");
    wall = Box("Wall", {5.f, 0.f}, {1.f, 4.f});
    wall->SetParent(walls, false);
    crate = Box("Crate", {2.f, 0.f}, {0.5f, 0.5f});
    crateBody = Body(crate, BodyType::Dynamic);
    crateBody->gravityScale = 0.f;
    zone = Box("Zone", {2.f, 0.f}, {2.f, 2.f}, true);
    guard = Box("Guard", {-3.f, 0.f}, {0.5f, 0.5f});
    guardBody = Body(guard, BodyType::Kinematic);
    for (Object* o : {walls, crate, zone, guard}) w.Bring(o);
    Steps(3);
  }
  // How far a ray along +x, above the crate and the zone, goes to the wall, if it meets it.
  std::optional<float> WallAt(uint32_t mask = kAllLayers) {
    auto h = w.physics().Raycast({0.f, 1.5f}, {1.f, 0.f}, 100.f, mask);
    if (!h || &h->collider->object() != wall) return std::nullopt;
    return h->distance;
  }
  // The crate sent at the wall: where it got to (it stops at the face it meets).
  float Slide(int steps = 60) {
    crateBody->SetVelocity({10.f, 0.f});
    Steps(steps);
    return crate->Position().x;
  }
  using PhysicsTest::Body;
  using PhysicsTest::ProbeOf;
  using PhysicsTest::Steps;

  Object *walls, *wall, *crate, *zone, *guard;
  Rigidbody *crateBody, *guardBody;
  World& world() { return w; }
};

TEST_P(StepSyncTest, ReachesBox2DByTheNextStep) {
  // Without the change the ray meets the wall and the crate stops at it.
  ASSERT_NEAR(WallAt().value_or(-1.f), 4.5f, 1e-4f);
  GetParam().change(*this);
  Steps(1);
  GetParam().check(*this);
}

using L = StepSyncTest;
const Case kCases[] = {
    {"wall moved",
     [](L& l) {
       l.wall->SetLocalPosition({7.f, 0.f, 0.f});
     },
     [](L& l) { EXPECT_NEAR(l.WallAt().value_or(-1.f), 6.5f, 1e-4f); }},
    {"parent of the wall moved",
     [](L& l) {
       l.walls->SetLocalPosition({1.f, 0.f, 0.f});
     },
     [](L& l) { EXPECT_NEAR(l.WallAt().value_or(-1.f), 5.5f, 1e-4f); }},
    {"parent of the wall turned",
     [](L& l) { l.walls->SetLocalRotation(Quat::FromZ(90.f)); },  // wall now above
     [](L& l) { EXPECT_FALSE(l.WallAt()); }},
    {"parent of the wall scaled",
     [](L& l) {
       l.walls->SetLocalScale({2.f, 1.f, 1.f});
     },  // centre 10, 2 wide
     [](L& l) { EXPECT_NEAR(l.WallAt().value_or(-1.f), 9.f, 1e-4f); }},
    {"wall put under another parent",
     [](L& l) {
       Object* p = l.world().NewObject("Elsewhere");
       p->SetLocalPosition({0.f, 10.f, 0.f});
       l.world().Bring(p);
       l.wall->SetParent(p, false);
     },
     [](L& l) { EXPECT_FALSE(l.WallAt()); }},
    {"wall put under a parent that has a rigid body",
     [](L& l) {
       Object* p = l.world().NewObject("Carrier");
       Rigidbody* rb = l.Body(p, BodyType::Kinematic);
       l.world().Bring(p);
       l.Steps(1);  // its body is made: nothing else asks the colliders to look up again
       rb->SetVelocity({50.f, 0.f});
       l.wall->SetParent(p, false);
     },
     [](L& l) {
       EXPECT_NEAR(l.WallAt().value_or(-1.f), 5.5f, 1e-4f) << "carried by its new parent";
     }},
    {"collider size",
     [](L& l) {
       l.wall->GetComponent<BoxCollider>()->size = {3.f, 4.f};
     },
     [](L& l) { EXPECT_NEAR(l.WallAt().value_or(-1.f), 3.5f, 1e-4f); }},
    {"collider offset",
     [](L& l) {
       l.wall->GetComponent<BoxCollider>()->offset = {-1.f, 0.f};
     },
     [](L& l) { EXPECT_NEAR(l.WallAt().value_or(-1.f), 3.5f, 1e-4f); }},
    {"layer", [](L& l) { l.wall->layer = kOtherLayer; },
     [](L& l) {
       EXPECT_FALSE(l.WallAt(~(1u << kOtherLayer)));
       EXPECT_TRUE(l.WallAt(1u << kOtherLayer));
     }},
    {"layer that no longer meets the crate's",
     [](L& l) {
       WorldSettings s = l.world().settings();
       s.collisionMatrix[0] &= ~(1u << kOtherLayer);
       s.collisionMatrix[kOtherLayer] &= ~1u;
       l.world().ApplySettings(s);
       l.wall->layer = kOtherLayer;
     },
     [](L& l) { EXPECT_GT(l.Slide(), 6.f) << "through the wall"; }},
    {"layer rules changed between two colliders at rest",
     [](L& l) {
       l.crate->SetLocalPosition({4.2f, 0.f, 0.f});  // 0.05 from its face: Box2D has the pair
       l.Steps(2);
       WorldSettings s = l.world().settings();
       s.collisionMatrix[0] &= ~1u;
       l.world().ApplySettings(s);
     },
     [](L& l) { EXPECT_GT(l.Slide(), 6.f) << "through the wall"; }},
    {"wall made a trigger", [](L& l) { l.wall->GetComponent<BoxCollider>()->isTrigger = true; },
     [](L& l) {
       EXPECT_GT(l.Slide(), 6.f);
       EXPECT_EQ(L::ProbeOf(l.wall).enters, 1);
     }},
    {"wall made bouncy", [](L& l) { l.wall->GetComponent<BoxCollider>()->bounciness = 1.f; },
     [](L& l) {
       l.Slide(30);
       EXPECT_LT(l.crateBody->Velocity().x, -5.f) << "bounced back";
     }},
    {"wall switched off", [](L& l) { l.wall->GetComponent<BoxCollider>()->enabled = false; },
     [](L& l) { EXPECT_GT(l.Slide(), 6.f); }},
    {"wall's parent deactivated", [](L& l) { l.walls->SetActive(false); },
     [](L& l) { EXPECT_GT(l.Slide(), 6.f); }},
    {"wall destroyed", [](L& l) { l.world().Destroy(l.wall); },
     [](L& l) { EXPECT_GT(l.Slide(), 6.f); }},
    {"zone switched off: the crate leaves it",
     [](L& l) { l.zone->GetComponent<BoxCollider>()->enabled = false; },
     [](L& l) { EXPECT_EQ(L::ProbeOf(l.zone).exits, 1); }},
    {"zone made solid: the crate is no longer in a trigger",
     [](L& l) { l.zone->GetComponent<BoxCollider>()->isTrigger = false; },
     [](L& l) { EXPECT_EQ(L::ProbeOf(l.zone).exits, 1); }},
    {"collider added over the guard",
     [](L& l) {
       Object* o = l.world().NewObject("Late");
       o->SetLocalPosition({-3.f, 0.f, 0.f});
       o->AddComponent<Probe>();
       l.world().Bring(o);
       auto* c = o->AddComponent<BoxCollider>();
       c->isTrigger = true;
     },
     [](L& l) { EXPECT_EQ(L::ProbeOf(l.world().FindByName("Late")).enters, 1); }},
    {"rigid body added to the wall's parent",
     [](L& l) {
       auto* rb = l.walls->AddComponent<Rigidbody>();
       rb->bodyType = BodyType::Kinematic;
       rb->SetVelocity({50.f, 0.f});
     },
     [](L& l) {
       EXPECT_NEAR(l.WallAt().value_or(-1.f), 5.5f, 1e-4f) << "carried by its new body";
     }},
    {"guard given a velocity",
     [](L& l) {
       l.guardBody->SetVelocity({0.f, 5.f});
     },
     [](L& l) { EXPECT_NEAR(l.guard->Position().y, 0.1f, 1e-5f); }},
    {"crate made static", [](L& l) { l.crateBody->bodyType = BodyType::Static; },
     [](L& l) { EXPECT_NEAR(l.Slide(), 2.f, 1e-5f); }},
};

INSTANTIATE_TEST_SUITE_P(Changes, StepSyncTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string n;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
                           return n;
                         });

}  // namespace
}  // namespace bs::test
