/*
 * Checks how a Rigidbody and its Object keep each other up to date: steps move the object, and
 * code that moves the object or the body is picked up in turn. Most tests build objects with the
 * fixture's helpers, bring them into the world and run frames of 0.02 s, so 50 frames make one
 * second and expected positions follow from speed times time. Some calls are made before the
 * object is brought in or stepped on purpose, since values set that early must carry over to the
 * simulated body.
 */
#include "physics_test_support.h"

namespace bs::test {
namespace {

using BodyTest = PhysicsTest;

TEST_F(BodyTest, BodyMovesItsObjectAndFollowsCodeThatMovesIt) {
  Object* o = Box("Crate", {0.f, 0.f}, {0.5f, 0.5f});
  Rigidbody* rb = Body(o, BodyType::Dynamic, {1.f, 0.f});
  w.Bring(o);
  Steps(50);
  EXPECT_NEAR(o->Position().x, 1.f, 1e-4f);
  o->SetLocalPosition({5.f, 2.f, 0.f});  // code moves the object between steps
  Steps(1);
  // The step starts from the new place rather than the body's old one: 5 + 1 * 0.02 = 5.02. The
  // velocity outlives the move.
  EXPECT_NEAR(o->Position().x, 5.02f, 1e-4f);
  EXPECT_NEAR(o->Position().y, 2.f, 1e-6f);
  EXPECT_NEAR(rb->Position().x, 5.02f, 1e-4f);
  EXPECT_NEAR(rb->Velocity().x, 1.f, 1e-6f);
}

TEST_F(BodyTest, SpinningBodyTurnsItsObject) {
  Object* o = Box("Top", {0.f, 0.f}, {0.5f, 0.5f});
  Rigidbody* rb = Body(o, BodyType::Kinematic);
  rb->SetAngularVelocity(90.f);
  w.Bring(o);
  Steps(50);
  EXPECT_NEAR(rb->Rotation(), 90.f, 1e-3f);
  // A quarter turn counter-clockwise takes up from (0,1) to (-1,0).
  EXPECT_NEAR(o->Up().x, -1.f, 1e-4f);
  EXPECT_NEAR(rb->AngularVelocity(), 90.f, 1e-3f);
}

TEST_F(BodyTest, ImpulseRightAfterSpawnIsAChangeOfMomentum) {
  Object* t = w.NewTemplate("Bullet");
  t->AddComponent<BoxCollider>()->size = {0.1f, 0.1f};
  t->AddComponent<Rigidbody>()->mass = 2.f;
  Object* copy = w.Spawn(t, {1.f, 1.f, 0.f}, Quat::FromZ(0.f));
  Rigidbody* rb = copy->GetComponent<Rigidbody>();
  // No step has run since the spawn, yet the velocity must show the impulse divided by the mass at
  // once: 4 / 2 = 2.
  rb->AddImpulse({4.f, 0.f});
  rb->SetRotation(-90.f);
  EXPECT_NEAR(rb->Velocity().x, 2.f, 1e-6f);
  EXPECT_NEAR(copy->Up().x, 1.f, 1e-6f);  // written through at once
  Steps(1);
  // One step at 2 units/s from x = 1: 1 + 2 * 0.02 = 1.04.
  EXPECT_NEAR(copy->Position().x, 1.04f, 1e-5f);
  EXPECT_NEAR(rb->Rotation(), -90.f, 1e-4f);
  rb->AddImpulse({0.f, 2.f});  // once the body exists, same rule
  EXPECT_NEAR(rb->Velocity().y, 1.f, 1e-6f);
}

TEST_F(BodyTest, ImpulseLeavesKinematicBodiesAlone) {
  Object* o = Box("Guard", {0.f, 0.f}, {0.5f, 0.5f});
  Rigidbody* rb = Body(o, BodyType::Kinematic);
  // Tried both before the object is brought in and after a step, since an impulse must be ignored
  // in either state.
  rb->AddImpulse({4.f, 0.f});
  w.Bring(o);
  Steps(1);
  rb->AddImpulse({4.f, 0.f});
  EXPECT_EQ(rb->Velocity(), Vec2(0.f, 0.f));
}

TEST_F(BodyTest, SetPositionWritesThroughAndSurvivesTheStep) {
  Object* o = Box("Crate", {0.f, 0.f}, {0.5f, 0.5f});
  Rigidbody* rb = Body(o, BodyType::Kinematic);
  w.Bring(o);
  Steps(1);
  rb->SetPosition({3.f, 4.f});
  // The object is moved inside SetPosition, before a step runs. The body has no velocity, so the
  // next step must leave the place exactly as set.
  EXPECT_EQ(o->Position(), Vec3(3.f, 4.f, 0.f));
  Steps(1);
  EXPECT_EQ(o->Position(), Vec3(3.f, 4.f, 0.f));
}

TEST_F(BodyTest, VelocityIsKeptWhileTheObjectIsInactive) {
  Object* o = Box("Crate", {0.f, 0.f}, {0.5f, 0.5f});
  Rigidbody* rb = Body(o, BodyType::Dynamic, {1.f, 0.f});
  w.Bring(o);
  Steps(1);
  o->SetActive(false);
  Steps(10);
  // Only the one active step counts, 0.02 units; the ten inactive ones add nothing. After
  // reactivation the kept velocity adds another 0.02.
  EXPECT_NEAR(o->Position().x, 0.02f, 1e-5f);
  o->SetActive(true);
  Steps(1);
  EXPECT_NEAR(o->Position().x, 0.04f, 1e-5f);
  EXPECT_NEAR(rb->Velocity().x, 1.f, 1e-6f);
}

TEST_F(BodyTest, GravityAndDragComeFromSettingsAndTheBody) {
  WorldSettings s;
  s.gravity = {0.f, -10.f};
  w.ApplySettings(s);
  Object* falls = Box("Falls", {0.f, 0.f}, {0.5f, 0.5f});
  Body(falls, BodyType::Dynamic);
  Object* floats = Box("Floats", {5.f, 0.f}, {0.5f, 0.5f});
  Body(floats, BodyType::Dynamic)->gravityScale = 0.f;
  Object* slows = Box("Slows", {10.f, 0.f}, {0.5f, 0.5f});
  Rigidbody* slow = Body(slows, BodyType::Dynamic, {5.f, 0.f});
  slow->gravityScale = 0.f;
  slow->drag = 2.f;
  for (Object* o : {falls, floats, slows}) w.Bring(o);
  Steps(50);
  // One second under gravity of -10 gives -10 units/s.
  EXPECT_NEAR(falls->GetComponent<Rigidbody>()->Velocity().y, -10.f, 1e-3f);
  EXPECT_EQ(floats->Position().y, 0.f);
  // Drag of 2 for one second cuts the speed by roughly e^-2, so 5 falls to about 0.7. The loose
  // bound leaves room for how the step integrates it.
  EXPECT_LT(slow->Velocity().x, 1.f);
}

// The parent's body carries the child's collider: it moves with the parent and its hooks go
// to the child.
TEST_F(BodyTest, ChildColliderRidesItsParentsBody) {
  Object* ship = w.NewObject("Ship");
  Rigidbody* rb = Body(ship, BodyType::Kinematic, {1.f, 0.f});
  Object* hull = Box("Hull", {}, {0.5f, 0.5f}, true);
  hull->SetParent(ship, false);
  hull->SetLocalPosition({2.f, 0.f, 0.f});
  Object* buoy = Box("Buoy", {3.f, 0.3f}, {0.2f, 0.2f});
  w.Bring(ship);
  w.Bring(buoy);
  EXPECT_EQ(ColliderOf(hull).attachedRigidbody(), rb);
  Steps(50);  // one unit along
  EXPECT_NEAR(hull->Position().x, 3.f, 1e-4f);
  // The hull's centre went from 2 to 3, so it now spans x 2.75 to 3.25; (2.2, 0) lay in its old
  // place. The buoy covers y 0.2 to 0.4, which overlaps the hull but misses this point, hence one
  // result.
  auto under = w.physics().OverlapPoint({3.2f, 0.f});
  ASSERT_EQ(under.size(), 1u);
  EXPECT_EQ(under[0], &ColliderOf(hull));
  EXPECT_TRUE(w.physics().OverlapPoint({2.2f, 0.f}).empty());
  EXPECT_EQ(ProbeOf(hull).enters, 1);
  EXPECT_EQ(ProbeOf(buoy).enters, 1);

  hull->SetLocalPosition({0.f, 0.f, 0.f});  // moved on the body by code
  // The ship moves on to x = 1.02 in this step, and the hull, now centred on it, spans 0.77 to
  // 1.27.
  Steps(1);
  EXPECT_TRUE(w.physics().OverlapPoint({3.2f, 0.f}).empty());
  EXPECT_EQ(w.physics().OverlapPoint({1.1f, 0.f}).size(), 1u);
}

TEST_F(BodyTest, ScaleSizesTheBox) {
  Object* o = Box("Wide", {0.f, 0.f}, {1.f, 1.f});
  o->SetLocalScale({4.f, 1.f, 1.f});
  // Scale stretches the offset as well as the size: centre 0.5 * 4 = 2 and width 4, so the box
  // spans x 0 to 4. With the offset left out it would span -2 to 2 and contain -1.9. Back at scale
  // 1 it spans 0 to 1.
  ColliderOf(o).offset = {0.5f, 0.f};
  w.Bring(o);
  EXPECT_EQ(w.physics().OverlapPoint({3.9f, 0.f}).size(), 1u);
  EXPECT_TRUE(w.physics().OverlapPoint({-1.9f, 0.f}).empty());
  o->SetLocalScale({1.f, 1.f, 1.f});
  Steps(1);
  EXPECT_TRUE(w.physics().OverlapPoint({3.9f, 0.f}).empty());
}

TEST_F(BodyTest, BodyTypeReadsFromSceneWords) {
  LoadContext ctx;
  std::string err;
  BodyType t = BodyType::Dynamic;
  EXPECT_TRUE(FieldCodec<BodyType>::Set(t, Json("kinematic"), ctx, err));
  EXPECT_EQ(t, BodyType::Kinematic);
  EXPECT_EQ(FieldCodec<BodyType>::Get(BodyType::Static), Json("static"));
  // An unknown word must fail, name itself in the error and leave the target at its earlier value.
  EXPECT_FALSE(FieldCodec<BodyType>::Set(t, Json("floaty"), ctx, err));
  EXPECT_NE(err.find("\"floaty\""), std::string::npos) << err;
  EXPECT_EQ(t, BodyType::Kinematic);

  const FieldInfo* v = reg.Find("Rigidbody")->FindField("velocity");
  ASSERT_TRUE(v);
  Object* o = Box("Crate", {0.f, 0.f}, {0.5f, 0.5f});
  Rigidbody* rb = Body(o, BodyType::Dynamic, {1.5f, -2.f});
  // The object is never brought in, so the registered field has to read the velocity from the
  // component alone, as a two-number array.
  EXPECT_EQ(v->get(*rb), Json::array({1.5f, -2.f}));
}

}  // namespace
}  // namespace bs::test
