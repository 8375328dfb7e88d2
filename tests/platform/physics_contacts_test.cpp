/*
 * Checks when solid colliders produce OnCollision and what the report holds for either side. Most
 * tests send a small bullet along +x at a thin wall centred on x = 0, then read the hits recorded
 * by the probes and the bullet's final x, which tells stopping from passing through. Layers,
 * switched-off parts and body types are varied to show which pairs stay silent.
 */
#include "physics_test_support.h"

namespace bs::test {
namespace {

using ContactTest = PhysicsTest;

// A bullet at 60 units/s covers 1.2 units a step, six times the wall's thickness.
TEST_F(ContactTest, FastBulletStopsAtThinWallAndBothSidesGetTheirNormal) {
  Object* wall = Box("Wall", {0.f, 0.f}, {0.2f, 4.f});
  Object* bullet = Box("Bullet", {-3.f, 0.f}, {0.1f, 0.1f});
  Rigidbody* rb = Body(bullet, BodyType::Dynamic, {60.f, 0.f});
  rb->continuous = true;
  w.Bring(wall);
  w.Bring(bullet);
  Steps(10);

  // The wall's near face is at x = -0.1, so a centre beyond that means the bullet got into or
  // through the wall.
  EXPECT_LT(bullet->Position().x, -0.1f) << "tunnelled through the wall";
  ASSERT_EQ(ProbeOf(bullet).hits.size(), 1u);
  const Collision& mine = ProbeOf(bullet).hits[0];
  EXPECT_EQ(mine.other, wall);
  EXPECT_EQ(mine.collider, &ColliderOf(bullet));
  // The wall has no Rigidbody, so the bullet's report carries null here, while the wall's report
  // names the bullet's body.
  EXPECT_EQ(mine.otherRigidbody, nullptr);
  ASSERT_FALSE(mine.contacts.empty());
  EXPECT_NEAR(mine.contacts[0].normal.x, -1.f, 1e-4f);  // from the wall towards the bullet
  EXPECT_NEAR(mine.contacts[0].point.x, -0.1f, 0.02f);
  // The bullet has been stopped by now, but the report keeps the approach speed of about 60 from
  // before the contact was resolved.
  EXPECT_GT(mine.relativeVelocity.x, 50.f);

  ASSERT_EQ(ProbeOf(wall).hits.size(), 1u);
  const Collision& theirs = ProbeOf(wall).hits[0];
  EXPECT_EQ(theirs.other, bullet);
  EXPECT_EQ(theirs.otherRigidbody, rb);
  EXPECT_NEAR(theirs.contacts[0].normal.x, 1.f, 1e-4f);
}

TEST_F(ContactTest, TouchingAgainAfterLeavingIsANewCollision) {
  Object* wall = Box("Wall", {0.f, 0.f}, {0.2f, 4.f});
  Object* bullet = Box("Bullet", {-1.f, 0.f}, {0.1f, 0.1f});
  Rigidbody* rb = Body(bullet, BodyType::Dynamic, {20.f, 0.f});
  w.Bring(wall);
  w.Bring(bullet);
  // The gap is 0.85 (from -0.95 to -0.1) and a step covers 0.4, so contact comes in the third
  // step.
  Steps(5);
  ASSERT_EQ(ProbeOf(bullet).hits.size(), 1u);
  rb->SetVelocity({-20.f, 0.f});  // what a bounce does
  Steps(5);
  EXPECT_EQ(ProbeOf(bullet).hits.size(), 1u);  // still touching as it leaves: no new hook
  rb->SetVelocity({20.f, 0.f});
  // The bullet has backed off about 2 units by now; ten steps cover up to 4, enough to return and
  // touch again.
  Steps(10);
  EXPECT_EQ(ProbeOf(bullet).hits.size(), 2u);
}

// One row of the layer test; the name becomes the test's suffix, so it must hold only characters
// that GoogleTest accepts there.
struct MatrixCase {
  const char* name;
  bool layersMeet;
  int expectedHits;
};

class ContactMatrixTest : public PhysicsTest, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(ContactMatrixTest, CollisionMatrixDecidesWhetherLayersTouch) {
  WorldSettings s;
  if (!GetParam().layersMeet) {
    // The matrix has a row of bits per layer. The pair is cleared in both rows, bit 9 of row 8 and
    // bit 8 of row 9, to keep it symmetric.
    s.collisionMatrix[8] &= ~(1u << 9);
    s.collisionMatrix[9] &= ~(1u << 8);
  }
  w.ApplySettings(s);
  Object* wall = Box("Wall", {0.f, 0.f}, {0.2f, 4.f});
  wall->layer = 9;
  Object* bullet = Box("Bullet", {-1.f, 0.f}, {0.1f, 0.1f});
  bullet->layer = 8;
  Body(bullet, BodyType::Dynamic, {10.f, 0.f});
  w.Bring(wall);
  w.Bring(bullet);
  Steps(50);
  EXPECT_EQ(static_cast<int>(ProbeOf(bullet).hits.size()), GetParam().expectedHits);
  // Over one second the bullet could travel 10 units: unhindered it ends near x = 9, blocked it
  // stays left of the wall.
  EXPECT_EQ(bullet->Position().x > 0.f, !GetParam().layersMeet);
}

INSTANTIATE_TEST_SUITE_P(Layers, ContactMatrixTest,
                         ::testing::Values(MatrixCase{"meet", true, 1},
                                           MatrixCase{"apart", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactTest, LayerChangedAtRunTimeTakesEffect) {
  WorldSettings s;
  s.collisionMatrix[8] &= ~(1u << 9);
  s.collisionMatrix[9] &= ~(1u << 8);
  w.ApplySettings(s);
  Object* wall = Box("Wall", {0.f, 0.f}, {0.2f, 4.f});
  wall->layer = 9;
  Object* bullet = Box("Bullet", {-1.f, 0.f}, {0.1f, 0.1f});
  Body(bullet, BodyType::Dynamic, {10.f, 0.f});
  w.Bring(wall);
  w.Bring(bullet);
  // The bullet starts on a layer that still meets the wall's. Two steps take it from -1 to -0.6,
  // short of contact, so the layer change must reach a body already simulated.
  Steps(2);
  bullet->layer = 8;
  Steps(50);
  EXPECT_TRUE(ProbeOf(bullet).hits.empty());
  EXPECT_GT(bullet->Position().x, 0.5f);
}

TEST_F(ContactTest, KinematicAgainstStaticMakesNoCollision) {
  Object* wall = Box("Wall", {0.f, 0.f}, {0.2f, 4.f});
  Object* mover = Box("Mover", {-1.f, 0.f}, {0.5f, 0.5f});
  Body(mover, BodyType::Kinematic, {10.f, 0.f});
  w.Bring(wall);
  w.Bring(mover);
  Steps(20);
  EXPECT_TRUE(ProbeOf(mover).hits.empty());
  EXPECT_TRUE(ProbeOf(wall).hits.empty());
  // Twenty steps of 0.2 carry the mover from -1 to about 3, straight through the wall.
  EXPECT_GT(mover->Position().x, 2.f);
}

TEST_F(ContactTest, OnlySwitchedOnComponentsHearOfACollision) {
  Object* wall = Box("Wall", {0.f, 0.f}, {0.2f, 4.f});
  // This is a second probe beside the one Box adds. ProbeOf returns the first, so the two can be
  // compared.
  auto* deaf = wall->AddComponent<Probe>();
  deaf->enabled = false;
  Object* bullet = Box("Bullet", {-1.f, 0.f}, {0.1f, 0.1f});
  Body(bullet, BodyType::Dynamic, {20.f, 0.f});
  w.Bring(wall);
  w.Bring(bullet);
  Steps(5);
  EXPECT_EQ(ProbeOf(wall).hits.size(), 1u);
  EXPECT_TRUE(deaf->hits.empty());
}

TEST_F(ContactTest, SwitchedOffColliderIsNotTouched) {
  Object* wall = Box("Wall", {0.f, 0.f}, {0.2f, 4.f});
  ColliderOf(wall).enabled = false;
  Object* bullet = Box("Bullet", {-1.f, 0.f}, {0.1f, 0.1f});
  Body(bullet, BodyType::Dynamic, {20.f, 0.f});
  w.Bring(wall);
  w.Bring(bullet);
  Steps(10);
  EXPECT_TRUE(ProbeOf(bullet).hits.empty());
  EXPECT_GT(bullet->Position().x, 0.5f);
}

}  // namespace
}  // namespace bs::test
