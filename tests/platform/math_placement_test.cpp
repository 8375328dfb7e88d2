/*
 * Checks the vector and quaternion helpers against hand-worked values, then how a parent's
 * position, rotation and scale combine into a child's world placement. The placement test runs as
 * one chain on the same two objects, so each expectation depends on the calls before it. It reads
 * and writes placement straight on the objects, without running a frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/math/quat.h"
#include "support/test_services.h"

namespace bs {
namespace {

void ExpectVec(Vec3 a, Vec3 b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Math, ConstantsAreTheSinglePrecisionValues) {
  EXPECT_EQ(kRad2Deg, 57.29578f);
  EXPECT_EQ(kPositionEpsilonSq, 9.9999994e-11f);
  EXPECT_EQ(FacingAngle(0.f, 0.f), -90.f);  // atan2(0, 0) is 0
  EXPECT_FLOAT_EQ(FacingAngle(0.f, 1.f), 0.f);
  EXPECT_FLOAT_EQ(FacingAngle(-1.f, 0.f), 90.f);
}

TEST(Math, PositionEqualityAndMoveToward) {
  // Equality compares the squared distance with kPositionEpsilonSq: a gap of 0.000009 squares to
  // about 8.1e-11, just under the limit, while 0.00002 squares to 4e-10.
  EXPECT_TRUE(PositionsEqual({1, 1, 0}, {1.000009f, 1, 0}));
  EXPECT_FALSE(PositionsEqual({1, 1, 0}, {1.00002f, 1, 0}));
  EXPECT_FALSE(PositionsEqual({1, 1, 0}, {1, 1, 0.00002f})) << "compared in 3D";
  struct Case { Vec3 from, to; float d; Vec3 want; };
  // The way from (0,0) to (3,4) is 5 long, so a step of 1 covers a fifth of it: (0.6, 0.8). The
  // last case differs only in z, which is ignored and comes back as 0.
  for (const Case& c : {Case{{0, 0, 0}, {3, 4, 0}, 1.f, {0.6f, 0.8f, 0}},
                        Case{{0, 0, 0}, {3, 4, 0}, 5.f, {3, 4, 0}},
                        Case{{0, 0, 0}, {3, 4, 0}, 9.f, {3, 4, 0}},
                        Case{{1, 1, 2}, {1, 1, 5}, 1.f, {1, 1, 0}}}) {
    ExpectVec(MoveTowards2D(c.from, c.to, c.d), c.want);
  }
  // A step that overshoots must give the target itself, bit for bit, hence EXPECT_EQ with no
  // tolerance.
  Vec3 exact = MoveTowards2D({0.1f, 0.2f, 0}, {0.3f, 0.7f, 0}, 10.f);
  EXPECT_EQ(exact.x, 0.3f);
  EXPECT_EQ(exact.y, 0.7f);
}

TEST(Math, RotationsFromAngleAxisFromToAndSlerp) {
  ExpectVec(Quat::FromZ(90) * Vec3{1, 0, 0}, {0, 1, 0});
  ExpectVec(Quat::AngleAxis(90, {0, 0, -1}) * Vec3{1, 0, 0}, {0, -1, 0});
  EXPECT_NEAR(Quat::FromZ(-90).ZDegrees(), 270.f, 1e-3f);
  ExpectVec(Quat::FromToRotation({1, 0, 0}, {0, 1, 0}) * Vec3{1, 0, 0}, {0, 1, 0});
  ExpectVec(Quat::FromToRotation({1, 0, 0}, {-1, 0, 0}) * Vec3{1, 0, 0}, {-1, 0, 0});
  Quat half = Quat::Slerp(Quat::FromZ(0), Quat::FromZ(90), 0.5f);
  EXPECT_NEAR(half.ZDegrees(), 45.f, 1e-3f);
  EXPECT_NEAR(Quat::Slerp(Quat::FromZ(0), Quat::FromZ(90), 3.f).ZDegrees(), 90.f, 1e-3f);
  // Shorter arc: 350 -> 10 passes through 0, not 180.
  EXPECT_NEAR(Quat::Slerp(Quat::FromZ(350), Quat::FromZ(10), 0.5f).ZDegrees(), 0.f, 1e-2f);
}

class Plain : public Component {};

TEST(Placement, ParentsComposePositionRotationScale) {
  Registry reg;
  reg.Add<Plain>("Plain");
  test::TestServices svc;
  World w(reg, svc.Bundle());
  Object* p = w.NewObject("P");
  Object* c = w.NewObject("C", p);
  p->SetLocalPosition({2, 0, 0});
  p->SetLocalRotation(Quat::FromZ(90));
  p->SetLocalScale({2, 2, 1});
  c->SetLocalPosition({1, 0, 0});
  // Scale applies first, then rotation, then position: (1,0) doubles to (2,0), turns to (0,2) and
  // shifts by the parent's (2,0) to (2,2).
  ExpectVec(c->Position(), {2, 2, 0});
  ExpectVec(c->Up(), {-1, 0, 0});
  ExpectVec(c->LossyScale(), {2, 2, 1});
  c->SetPosition({0, 0, 0});
  ExpectVec(c->Position(), {0, 0, 0});
  // The same chain undone: (0,0) less the parent's (2,0) is (-2,0), turned back by 90 degrees is
  // (0,2), halved is (0,1).
  ExpectVec(c->localPosition, {0, 1, 0});
  c->SetRotation(Quat::FromZ(0));
  // A world angle of 0 under a parent at 90 needs -90 locally, which ZDegrees reports as 270.
  EXPECT_NEAR(c->localRotation.ZDegrees(), 270.f, 1e-3f);
  // Without a second argument, SetParent keeps the world placement and rewrites the local one.
  c->SetParent(nullptr);
  ExpectVec(c->Position(), {0, 0, 0});
  EXPECT_NEAR(c->Rotation().ZDegrees(), 0.f, 1e-3f);

  Object* r = w.NewObject("R");
  r->SetLocalPosition({1, 0, 0});
  r->RotateAround({0, 0, 0}, {0, 0, -1}, 90);  // clockwise seen from +z
  ExpectVec(r->Position(), {0, -1, 0});
  EXPECT_NEAR(r->Rotation().ZDegrees(), 270.f, 1e-3f);
}

}  // namespace
}  // namespace bs
