/*
 * Fires player and enemy bullets in a small simulated world and checks how they bounce, stop,
 * expire, score and pass through characters. Setup makes a camera and one template per bullet
 * kind; a test fires a copy, advances time by frames or seconds, then reads the bullet's
 * components and the level's totals in gCon. The two kinds differ in that player bullets share the
 * level's bounce count and limit, while enemy bullets keep their own. Some tests call OnCollision
 * directly to choose the contacts, after a frame has recorded the bullet's velocity.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/storage/pref_store.h"
#include "state/pref_keys.h"
#include "support/game_fixture.h"
#include "support/game_host.h"

namespace bs::test {
namespace {

// Headings are folded before they are compared, so two that differ by whole turns count as equal.
float Fold(float deg) { return FoldDegrees(deg); }

class ProyectilTest : public GameFixture, public ::testing::Test {
 protected:
  Object* playerBullet = nullptr;
  Object* enemyBullet = nullptr;
  void SetUp() override {
    AddMainCamera();
    playerBullet = BulletTemplate("BalaPlayer");
    enemyBullet = BulletTemplate("BalaEnemy");
  }
  // Frames until the bullet has made `bounces` bounces; false if it never does.
  bool FramesUntilBounces(Proyectil* p, int bounces, int maxFrames = 400) {
    // The count is read before each frame, so the bullet is left in the very frame of the wanted
    // bounce. The return after the loop covers a bounce made in the last allowed frame.
    for (int i = 0; i < maxFrames; ++i) {
      if (p->contadorRebotes >= bounces) return true;
      Frame();
    }
    return p->contadorRebotes >= bounces;
  }
};

TEST_F(ProyectilTest, MirrorsOffAWallAtUnchangedSpeed) {
  AddArena();
  struct {
    const char* what;
    // A bounce negates the velocity's part along the wall's normal and keeps the rest: off the
    // floor, with normal (0, 1), (6, -8) becomes (6, 8) and the speed stays 10.
    Vec2 from, v, after;
  } cases[] = {
      {"head-on", {7.f, 0.f}, {10.f, 0.f}, {-10.f, 0.f}},
      {"grazing", {0.f, -2.f}, {6.f, -8.f}, {6.f, 8.f}},
  };
  for (const auto& c : cases) {
    for (Object* templ : {playerBullet, enemyBullet}) {
      // The level's count runs on through all four shots, so each shot is judged by the difference
      // from here.
      const int levelBounces = gCon->contadorRebotes;
      Object* b = Fire(templ, c.from, c.v);
      auto* p = b->GetComponent<Proyectil>();
      ASSERT_TRUE(FramesUntilBounces(p, 1)) << c.what;
      const Vec2 v = b->GetComponent<Rigidbody>()->Velocity();
      EXPECT_NEAR(v.x, c.after.x, 1e-3f) << c.what << " " << templ->tag;
      EXPECT_NEAR(v.y, c.after.y, 1e-3f) << c.what << " " << templ->tag;
      EXPECT_NEAR(Fold(b->GetComponent<Rigidbody>()->Rotation()),
                  Fold(FacingAngle(c.after.x, c.after.y)), 1e-3f)
          << c.what;
      EXPECT_EQ(p->contadorRebotes, 1);
      // Only the player's bullets feed the level's count.
      EXPECT_EQ(gCon->contadorRebotes - levelBounces, templ == playerBullet ? 1 : 0);
      world->Destroy(b);
      Frame();
    }
  }
}

TEST_F(ProyectilTest, CollisionWithoutContactsOrSpeed) {
  Object* b = Fire(playerBullet, {0.f, 0.f}, {0.f, 0.f});
  auto* p = b->GetComponent<Proyectil>();
  auto* body = b->GetComponent<Rigidbody>();
  Frame();  // first frame and a step: the recorded velocity is zero
  // The body now moves at (3, 4) while the bullet's record still says zero, which shows which of
  // the two a bounce uses.
  body->SetVelocity({3.f, 4.f});

  // Without a contact there is no normal to mirror about, so nothing is counted and the body keeps
  // (3, 4).
  Collision none;
  none.other = b;
  p->OnCollision(none);
  EXPECT_EQ(p->contadorRebotes, 0);
  EXPECT_EQ(body->Velocity(), (Vec2{3.f, 4.f}));

  Collision touch = none;
  // One contact is enough to count a bounce. The recorded zero is mirrored to zero and overwrites
  // (3, 4), and the rotation is still set, to 270 once folded.
  touch.contacts.push_back({{0.f, 0.f}, {0.f, 1.f}, 0.f});
  p->OnCollision(touch);
  EXPECT_EQ(p->contadorRebotes, 1);
  EXPECT_EQ(gCon->contadorRebotes, 1);
  EXPECT_EQ(body->Velocity(), (Vec2{0.f, 0.f}));
  EXPECT_NEAR(Fold(body->Rotation()), 270.f, 1e-4f);
}

TEST_F(ProyectilTest, StopsTheStepAfterItsLastBounceAndGoesOneSecondLater) {
  AddArena();
  Frame();
  ASSERT_EQ(gCon->maximosRebotes, 5);
  Object* b = Fire(playerBullet, {0.f, 0.f}, {14.f, 9.f});
  auto* p = b->GetComponent<Proyectil>();
  ASSERT_TRUE(FramesUntilBounces(p, 5));
  EXPECT_EQ(p->maximosRebotes, 5);  // the level's limit, not the template's 9
  EXPECT_EQ(gCon->contadorRebotes, 5);
  EXPECT_EQ(CountClones("RicochetEffect"), 4);  // none for the last bounce
  EXPECT_EQ(CountClones("HitEffect"), 0);
  EXPECT_TRUE(b->GetComponent<SpriteRenderer>()->enabled);
  // The last bounce still mirrors at full speed, sqrt(277) or about 16.64; the stop comes only
  // with the next frame.
  const Vec2 last = b->GetComponent<Rigidbody>()->Velocity();
  EXPECT_NEAR(last.Length(), std::sqrt(14.f * 14.f + 9.f * 9.f), 1e-3f);

  Frame();
  EXPECT_EQ(CountClones("HitEffect"), 1);
  EXPECT_EQ(b->GetComponent<Rigidbody>()->Velocity(), (Vec2{0.f, 0.f}));
  EXPECT_FALSE(b->GetComponent<BoxCollider>()->enabled);
  EXPECT_FALSE(b->GetComponent<SpriteRenderer>()->enabled);
  // The bullet is halted but not yet removed, so its position can be compared with that of the hit
  // effect.
  const Vec3 stopped = b->Position();
  for (Object* o : world->objects())
    if (o->name == "HitEffect(Clone)") {
      EXPECT_TRUE(PositionsEqual(o->Position(), stopped));
    }

  // The two runs bracket the one-second delay: at 0.9 s the hidden bullet can still be found by
  // its tag, at 1.1 s it is gone.
  RunFor(0.9f);
  EXPECT_TRUE(PositionsEqual(b->Position(), stopped));
  EXPECT_EQ(Tagged("BalaPlayer").size(), 1u);
  RunFor(0.2f);
  EXPECT_TRUE(Tagged("BalaPlayer").empty());
  EXPECT_EQ(gCon->contadorRebotes, 5);
}

TEST_F(ProyectilTest, RemovedFiveSecondsAfterItsFirstFrame) {
  // With no arena and no enemies there is nothing to hit, so age alone removes the bullet: present
  // at 4.9 s, gone at 5.1 s.
  Fire(enemyBullet, {0.f, 0.f}, {0.5f, 0.f});
  RunFor(4.9f);
  EXPECT_EQ(Tagged("BalaEnemy").size(), 1u);
  RunFor(0.2f);
  EXPECT_TRUE(Tagged("BalaEnemy").empty());
}

TEST_F(ProyectilTest, ThirdEnemyInOneShotEarnsTwoExtraRicochets) {
  svc.prefs.SetFloat(kKeySoundVolume, 0.3f);
  // The camera was made before the stored volume: read it again as a new scene would.
  sCon->OnCreate();
  std::vector<Enemy*> enemies;
  for (int i = 0; i < 3; ++i)
    enemies.push_back(AddEnemy("Enemy" + std::to_string(i), {-2.f + 2.f * i, 0.f}));
  Frame();
  // In one second the bullet goes from x = -5 to about 5, through the enemies at -2, 0 and 2 in
  // that order. The nth one hit by the same bullet is worth n times 50.
  Object* b = Fire(playerBullet, {-5.f, 0.f}, {10.f, 0.f});
  auto* p = b->GetComponent<Proyectil>();
  RunFor(1.f);
  EXPECT_EQ(CountClones("BloodEffect"), 3);
  EXPECT_EQ(enemies[0]->puntos, 50);
  EXPECT_EQ(enemies[1]->puntos, 100);
  EXPECT_EQ(enemies[2]->puntos, 150);
  // The bullet started from the level's limit of 5, not its template's 9, and the reward of 2
  // raises both the bullet's limit and the level's to 7.
  EXPECT_EQ(p->maximosRebotes, 7);
  EXPECT_EQ(gCon->maximosRebotes, 7);
  EXPECT_EQ(CountClones("ExtraRicochet"), 2);
  EXPECT_FLOAT_EQ(world->FindTemplate("ExtraRicochet")->GetComponent<AudioSource>()->volume, 0.3f);
  EXPECT_FLOAT_EQ(world->FindTemplate("RicochetEffect")->GetComponent<AudioSource>()->volume, 0.3f);
  const Vec2 v = b->GetComponent<Rigidbody>()->Velocity();  // passed through, untouched
  EXPECT_EQ(v, (Vec2{10.f, 0.f}));
  // Later player bullets take the raised level limit.
  Object* next = Fire(playerBullet, {-5.f, 3.f}, {0.f, 0.f});
  Frame();
  EXPECT_EQ(next->GetComponent<Proyectil>()->maximosRebotes, 7);
}

TEST_F(ProyectilTest, EnemyBulletThroughEnemiesLeavesOnlyBlood) {
  std::vector<Enemy*> enemies;
  for (int i = 0; i < 3; ++i)
    enemies.push_back(AddEnemy("Enemy" + std::to_string(i), {-2.f + 2.f * i, 0.f}));
  Frame();
  Object* b = Fire(enemyBullet, {-5.f, 0.f}, {10.f, 0.f});
  RunFor(1.f);
  EXPECT_EQ(CountClones("BloodEffect"), 3);
  // Enemy bullets build no series: each enemy stays at 50, the bullet keeps its template's limit
  // of 9 and the level stays at 5.
  for (Enemy* e : enemies) EXPECT_EQ(e->puntos, 50);
  EXPECT_EQ(b->GetComponent<Proyectil>()->maximosRebotes, 9);
  EXPECT_EQ(gCon->maximosRebotes, 5);
  EXPECT_EQ(CountClones("ExtraRicochet"), 0);
}

TEST_F(ProyectilTest, PassesThroughThePlayerOnlyWhileHeAims) {
  for (bool aiming : {false, true}) {
    // Each pass has a fixture of its own, so the player and his aim start afresh.
    GameFixture f;
    f.AddMainCamera();
    Object* templ = f.BulletTemplate("BalaPlayer");
    f.AddPlayer({0.f, 0.f}, templ);
    f.Frame();
    if (aiming) {
      // The hold comes a frame before the shot and is repeated in every later frame, so he is
      // aiming when the bullet arrives.
      f.Hold({0.f, 4.f});
      f.Frame();
    }
    Object* b = f.Fire(templ, {-3.f, 0.f}, {10.f, 0.f});
    for (int i = 0; i < 30; ++i) {
      if (aiming) f.Hold({0.f, 4.f});
      f.Frame();
    }
    // The bullet keeps its velocity and gets past him in both passes; aiming decides only whether
    // blood is left.
    EXPECT_EQ(f.CountClones("BloodEffect"), aiming ? 1 : 0) << aiming;
    EXPECT_EQ(b->GetComponent<Rigidbody>()->Velocity(), (Vec2{10.f, 0.f})) << aiming;
    EXPECT_GT(b->Position().x, 1.f);
  }
}

}  // namespace
}  // namespace bs::test

namespace bs::test {
namespace {

// Bounces use the first contact's normal, and a recorded speed of 0.00001 or less gives no
// direction at all.
TEST_F(ProyectilTest, BounceUsesTheFirstContactAndTheSpeedThreshold) {
  struct {
    float speed;
    Vec2 after;
  } cases[] = {{10.f, {-10.f, 0.f}}, {2e-5f, {-2e-5f, 0.f}}, {5e-6f, {0.f, 0.f}}};
  for (const auto& c : cases) {
    Object* b = Fire(playerBullet, {0.f, 0.f}, {c.speed, 0.f});
    auto* p = b->GetComponent<Proyectil>();
    auto* body = b->GetComponent<Rigidbody>();
    Frame();  // records the velocity at the step
    Collision hit;
    hit.other = b;
    hit.contacts.push_back({{0.5f, 0.f}, {-1.f, 0.f}, 0.f});
    hit.contacts.push_back({{0.5f, 0.1f}, {0.f, -1.f}, 0.f});  // would leave x untouched
    p->OnCollision(hit);
    // The comparison is relative to the value's size. A fixed tolerance of 1e-3 would take 0 for
    // -2e-5 and miss the difference between the last two cases.
    EXPECT_FLOAT_EQ(body->Velocity().x, c.after.x) << c.speed;
    EXPECT_FLOAT_EQ(body->Velocity().y, c.after.y) << c.speed;
    if (c.after.x == 0.f) {
      EXPECT_NEAR(Fold(body->Rotation()), 270.f, 1e-3f);
    }
    // A bounce is counted even when the recorded speed is too low to give a direction.
    EXPECT_EQ(p->contadorRebotes, 1);
    world->Destroy(b);
    Frame();
  }
}

}  // namespace
}  // namespace bs::test
