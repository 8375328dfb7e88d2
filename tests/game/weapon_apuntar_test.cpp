#include <gtest/gtest.h>

#include <cmath>

#include "support/game_fixture.h"
#include "support/game_host.h"

namespace bs::test {
namespace {

float Fold(float deg) { return FoldDegrees(deg); }

class ApuntarTest : public GameFixture, public ::testing::Test {
 protected:
  Object* player = nullptr;
  SpriteRenderer* spr = nullptr;
  BoxCollider* hitArea = nullptr;

  void Build(Vec2 playerPos = {0.f, -3.f}) {
    AddMainCamera();
    player = AddPlayer(playerPos, BulletTemplate("BalaPlayer"));
    spr = player->GetComponent<SpriteRenderer>();
    hitArea = player->GetComponent<BoxCollider>();
  }
  void ExpectRest() {
    EXPECT_EQ(spr->sprite, "player_rest");
    EXPECT_EQ(spr->color, (Color{0.5f, 0.5f, 0.5f, 1.f}));
    EXPECT_EQ(spr->sortingOrder, 2);
    EXPECT_FALSE(hitArea->enabled);
  }
  void ExpectAiming() {
    EXPECT_EQ(spr->sprite, "player_aim");
    EXPECT_EQ(spr->color, (Color{1.f, 1.f, 1.f, 1.f}));
    EXPECT_EQ(spr->sortingOrder, 3);
    EXPECT_TRUE(hitArea->enabled);
    EXPECT_TRUE(apuntar->laserLine->enabled);
  }
};

TEST_F(ApuntarTest, StartsAtRestWithTheLaserHidden) {
  Build();
  Frame();
  ExpectRest();
  EXPECT_FALSE(apuntar->laserLine->enabled);
}

TEST_F(ApuntarTest, TurnsTowardTheAimedPointEveryStep) {
  Build({3.f, 0.f});
  Frame();
  // Before any touch the aimed point is the origin: to the left of the player.
  EXPECT_NEAR(Fold(apuntar->rb->Rotation()), 90.f, 1e-3f);
  EXPECT_NEAR(Fold(player->Rotation().ZDegrees()), 90.f, 1e-3f);

  struct {
    Vec2 aim;
    float deg;
  } cases[] = {{{3.f, 4.f}, 0.f}, {{-1.f, -4.f}, 135.f}, {{7.f, 0.f}, 270.f}};
  for (const auto& c : cases) {
    Hold(c.aim);
    Frame();  // the frame hook takes the point ...
    Frame();  // ... and the next step turns the body
    EXPECT_NEAR(Fold(apuntar->rb->Rotation()), c.deg, 1e-3f) << c.aim.x << "," << c.aim.y;
  }
}

TEST_F(ApuntarTest, AimedPointOnTheBodyGivesMinusNinety) {
  Build({0.f, 0.f});  // the untouched aimed point is the origin: atan2(0, 0) is 0
  Frame();
  EXPECT_NEAR(Fold(apuntar->rb->Rotation()), 270.f, 1e-4f);
}

TEST_F(ApuntarTest, LaserEndsTwentyUnitsOutOverOpenSpace) {
  Build();
  Hold({0.f, 4.f});
  Frames(3);
  ExpectAiming();
  Object* fp = apuntar->firePoint;
  const Vec3 a = apuntar->laserLine->GetPosition(0);
  const Vec3 b = apuntar->laserLine->GetPosition(1);
  EXPECT_EQ(a, fp->Position());
  const Vec3 want = fp->Position() + fp->Up() * 20.f;
  EXPECT_NEAR(b.x, want.x, 1e-4f);
  EXPECT_NEAR(b.y, want.y, 1e-4f);
  EXPECT_NEAR(b.y - a.y, 20.f, 1e-3f);
}

TEST_F(ApuntarTest, LaserStopsAtTheWallInTheLineOfFire) {
  Build();
  AddWall("Top", {0.f, 5.f}, {20.f, 1.f});
  Hold({2.f, 4.f});
  Frames(3);
  const Vec3 b = apuntar->laserLine->GetPosition(1);
  auto hit = world->physics().Raycast(apuntar->firePoint->Position().XY(), player->Up().XY());
  ASSERT_TRUE(hit);
  EXPECT_EQ(b, Vec3(hit->point.x, hit->point.y, 0.f));
  EXPECT_NEAR(b.y, 4.5f, 1e-3f);  // the wall's lower face
  EXPECT_GT(b.x, 0.5f);           // along the aim, not straight up
}

TEST_F(ApuntarTest, ReleaseFiresOneBulletAlongTheAim) {
  Build();
  Frame();
  gCon->ammo = 1;
  Shoot({0.f, 4.f});
  auto bullets = Tagged("BalaPlayer");
  ASSERT_EQ(bullets.size(), 1u);
  EXPECT_EQ(gCon->disparos, 1);
  EXPECT_EQ(gCon->ammo, 0);
  EXPECT_EQ(spr->sprite, "player_shoot");
  EXPECT_FALSE(apuntar->laserLine->enabled);
  EXPECT_EQ(apuntar->fogonazo->playCount(), 1);
  EXPECT_TRUE(apuntar->fogonazoAudio->isPlaying());
  Frame();
  const Vec2 v = bullets[0]->GetComponent<Rigidbody>()->Velocity();
  EXPECT_NEAR(v.x, 0.f, 1e-3f);
  EXPECT_NEAR(v.y, 10.f / bullets[0]->GetComponent<Rigidbody>()->mass, 1e-3f);

  Shoot({0.f, 4.f});  // nothing left
  EXPECT_EQ(Tagged("BalaPlayer").size(), 1u);
  EXPECT_EQ(gCon->disparos, 1);
  EXPECT_EQ(gCon->ammo, 0);
}

TEST_F(ApuntarTest, ReleaseWithoutAmmoOnlyHidesTheLaserAndRests) {
  Build();
  Frame();
  gCon->ammo = 0;
  Hold({0.f, 4.f});
  Frames(2);
  Release();
  Frame();
  EXPECT_TRUE(Tagged("BalaPlayer").empty());
  EXPECT_EQ(gCon->disparos, 0);
  EXPECT_EQ(gCon->ammo, 0);
  EXPECT_EQ(apuntar->fogonazo->playCount(), 0);
  EXPECT_FALSE(apuntar->fogonazoAudio->isPlaying());
  EXPECT_FALSE(apuntar->laserLine->enabled);
  EXPECT_EQ(spr->sprite, "player_aim");  // no shot sprite
  RunFor(0.22f);
  ExpectRest();
}

TEST_F(ApuntarTest, PendingRestStillRunsOnceAfterAQuickSecondPress) {
  Build();
  Frame();
  Shoot({0.f, 4.f});
  Hold({0.f, 4.f});  // pressed again well within 0.2 s, and held
  Frame();
  ExpectAiming();
  // Hold through the pending rest: in the frame it runs, the rest state wins ...
  bool sawRest = false;
  for (int i = 0; i < 12 && !sawRest; ++i) {
    Hold({0.f, 4.f});
    Frame();
    sawRest = !hitArea->enabled;
  }
  ASSERT_TRUE(sawRest);
  ExpectRest();
  // ... and the next held frame aims again.
  Hold({0.f, 4.f});
  Frame();
  ExpectAiming();
}

TEST_F(ApuntarTest, SwitchedOffItNeitherAimsNorTurnsNorFires) {
  Build({3.f, 0.f});
  Frame();
  apuntar->enabled = false;
  Shoot({3.f, 4.f});
  Frames(2);
  EXPECT_TRUE(Tagged("BalaPlayer").empty());
  EXPECT_FALSE(hitArea->enabled);
  EXPECT_NEAR(Fold(apuntar->rb->Rotation()), 90.f, 1e-3f);
}

}  // namespace
}  // namespace bs::test

namespace bs::test {
namespace {

// The ray follows the player's up; the open-space end, the bullet and its impulse follow the
// fire point's. A fire point turned against the player tells them apart.
TEST_F(ApuntarTest, RayUsesThePlayersUpWhileEndAndShotUseTheFirePoints) {
  Build();
  Object* fp = apuntar->firePoint;
  fp->SetLocalRotation(Quat::FromZ(30.f));
  Hold({0.f, 4.f});  // straight above the player: his up is +y
  Frames(3);
  const Vec3 start = fp->Position();
  Vec3 end = apuntar->laserLine->GetPosition(1);
  const Vec3 want = start + fp->Up() * 20.f;
  EXPECT_NEAR(end.x, want.x, 1e-3f);
  EXPECT_NEAR(end.y, want.y, 1e-3f);

  AddWall("Top", {0.f, 5.f}, {20.f, 1.f});
  Frames(2);
  end = apuntar->laserLine->GetPosition(1);
  EXPECT_NEAR(end.x, start.x, 1e-3f) << "the ray goes along the player's up, not the fire point's";
  EXPECT_NEAR(end.y, 4.5f, 1e-3f);

  gCon->ammo = 1;
  Release();
  Frame();
  auto bullets = Tagged("BalaPlayer");
  ASSERT_EQ(bullets.size(), 1u);
  const Vec2 v = bullets[0]->GetComponent<Rigidbody>()->Velocity();
  const Vec3 up = fp->Up();
  EXPECT_NEAR(v.x * up.y - v.y * up.x, 0.f, 1e-3f) << "impulse along the fire point's up";
  EXPECT_GT(v.x * up.x + v.y * up.y, 0.f);
}

TEST_F(ApuntarTest, RestReturnsTwoTenthsOfASecondAfterTheRelease) {
  Build();
  Frame();
  gCon->ammo = 3;
  Shoot({0.f, 4.f});
  EXPECT_EQ(spr->sprite, apuntar->dispararSprite);
  RunFor(0.16f);  // 0.18 s after the release frame
  EXPECT_EQ(spr->sprite, apuntar->dispararSprite);
  EXPECT_TRUE(hitArea->enabled);
  RunFor(0.04f);
  ExpectRest();
}

}  // namespace
}  // namespace bs::test
