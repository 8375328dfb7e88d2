/*
 * Fires bullets at an ammunition box and checks what it pays, which effects it starts and that one
 * hit spends it. SetUp makes the probe, the camera and the bullet templates; a test then adds a
 * box, runs a frame so that it starts, and only then sets the ammunition and fires. The probe
 * samples the controller's count between payout and clamp, a state that is gone by the end of the
 * frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/storage/pref_store.h"
#include "state/pref_keys.h"
#include "support/game_fixture.h"

namespace bs::test {
namespace {

// Records the controller's ammunition in its frame hook. Made before the camera, it runs
// before the controller's clamp and so sees what the clamp is about to correct.
class AmmoProbe : public Component {
 public:
  GameControl* gCon = nullptr;
  std::vector<int> seen;
  void OnFrame() override {
    // The probe enters the world before the controller exists, so the pointer is null until SetUp
    // fills it in.
    if (gCon) seen.push_back(gCon->ammo);
  }
};

class AmmoBoxTest : public GameFixture, public ::testing::Test {
 protected:
  Object* playerBullet = nullptr;
  Object* enemyBullet = nullptr;
  AmmoProbe* probe = nullptr;
  void SetUp() override {
    reg.Add<AmmoProbe>("AmmoProbe");
    Object* p = world->NewObject("Probe");
    probe = p->AddComponent<AmmoProbe>();
    world->Bring(p);
    AddMainCamera();
    probe->gCon = gCon;
    playerBullet = BulletTemplate("BalaPlayer");
    enemyBullet = BulletTemplate("BalaEnemy");
  }
  std::vector<Object*> Notices() {
    std::vector<Object*> out;
    for (Object* o : world->objects())
      if (o->name == "AmmoNotice(Clone)") out.push_back(o);
    return out;
  }
};

TEST_F(AmmoBoxTest, PlayerBulletPaysOutOnceAndBouncesOff) {
  svc.prefs.SetFloat(kKeySoundVolume, 0.4f);
  // The camera was created in SetUp, before the volume was stored, so its creation hook is run
  // again to read 0.4. This has to come before the box's first frame.
  sCon->OnCreate();
  Object* box = AddAmmoBox({3.f, 0.f});
  Frame();
  EXPECT_FLOAT_EQ(box->GetComponent<AudioSource>()->volume, 0.4f);
  gCon->ammo = 2;
  Frame();
  probe->seen.clear();
  Object* b = Fire(playerBullet, {0.f, 0.f}, {10.f, 0.f});
  RunFor(0.5f);
  // 7 until the controller's next frame hook, then 6.
  std::vector<int> distinct;
  // Collapses runs of equal samples, so 2, 2, 7, 6, 6 becomes 2, 7, 6 whatever the number of
  // frames.
  for (int a : probe->seen)
    if (distinct.empty() || distinct.back() != a) distinct.push_back(a);
  // The box adds its 5 to 2 without a cap of its own; cutting 7 down to 6 is left to the
  // controller.
  EXPECT_EQ(distinct, (std::vector<int>{2, 7, 6}));
  EXPECT_EQ(gCon->ammo, 6);

  auto notices = Notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0]->GetComponentInChildren<Text>()->text, "+ 5 ammo");
  EXPECT_TRUE(PositionsEqual(notices[0]->Position(), box->Position()));
  EXPECT_EQ(box->GetComponent<Animator>()->ParametersJson().value("impacto", false), true);
  EXPECT_TRUE(box->GetComponent<AudioSource>()->isPlaying());
  EXPECT_FALSE(box->GetComponent<BoxCollider>()->enabled);
  // The bullet bounced off the box like off a wall, and counted it.
  EXPECT_EQ(b->GetComponent<Proyectil>()->contadorRebotes, 1);
  EXPECT_EQ(gCon->contadorRebotes, 1);
  EXPECT_LT(b->GetComponent<Rigidbody>()->Velocity().x, 0.f);

  // Spent: a second bullet passes through and pays nothing.
  gCon->ammo = 1;
  Object* second = Fire(playerBullet, {0.f, 0.f}, {10.f, 0.f});
  RunFor(0.6f);
  EXPECT_EQ(gCon->ammo, 1);
  EXPECT_EQ(Notices().size(), 1u);
  // The box stands at x = 3, so a bullet beyond 4 has gone through it.
  EXPECT_GT(second->Position().x, 4.f);
}

TEST_F(AmmoBoxTest, LastShotIntoABoxRestoresAmmunition) {
  Object* box = AddAmmoBox({3.f, 0.f}, 2);
  Frame();
  // Fire launches the bullet without taking ammunition, so 0 is the state after a last shot, and
  // the box's 2 must bring it to exactly 2.
  gCon->ammo = 0;
  Fire(playerBullet, {0.f, 0.f}, {10.f, 0.f});
  RunFor(0.5f);
  EXPECT_EQ(gCon->ammo, 2);
  EXPECT_EQ(Notices().at(0)->GetComponentInChildren<Text>()->text, "+ 2 ammo");
  EXPECT_FALSE(box->GetComponent<BoxCollider>()->enabled);
}

TEST_F(AmmoBoxTest, EnemyBulletSpendsTheBoxForNothing) {
  Object* box = AddAmmoBox({3.f, 0.f});
  Frame();
  // Starting at 2 leaves room below the cap of 6, so a payout could not be hidden by the clamp.
  gCon->ammo = 2;
  Object* b = Fire(enemyBullet, {0.f, 0.f}, {10.f, 0.f});
  RunFor(0.5f);
  EXPECT_EQ(gCon->ammo, 2);
  EXPECT_TRUE(Notices().empty());
  EXPECT_EQ(box->GetComponent<Animator>()->ParametersJson().value("impacto", false), true);
  EXPECT_TRUE(box->GetComponent<AudioSource>()->isPlaying());
  EXPECT_FALSE(box->GetComponent<BoxCollider>()->enabled);
  EXPECT_EQ(b->GetComponent<Proyectil>()->contadorRebotes, 1);
  // The bullet counts its own bounce, but the controller's total leaves out enemy bullets.
  EXPECT_EQ(gCon->contadorRebotes, 0);
}

}  // namespace
}  // namespace bs::test
