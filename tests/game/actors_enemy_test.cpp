#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "actors/enemy.h"
#include "actors_fixture.h"
#include "audio/sound_control.h"
#include "platform/audio/audio_source.h"
#include "platform/data/assets.h"
#include "platform/render/animator.h"
#include "platform/render/particle_effect.h"
#include "platform/render/sprite_renderer.h"
#include "platform/storage/pref_store.h"
#include "platform/ui/text.h"
#include "state/game_control.h"
#include "state/pref_keys.h"

namespace bs::test {
namespace {

// Signed degrees about z, in (-180, 180].
float SignedZ(Quat q) {
  float z = q.ZDegrees();
  return z > 180.f ? z - 360.f : z;
}

// An enemy as the template builds it, a camera with the controllers, two waypoints, and a
// player whose hit area the test switches (on = aiming, off = at rest).
struct EnemyRig {
  ActorsWorld aw;
  AudioClip clips[3] = {{"death_enemy1", 0.5f}, {"death_enemy2", 0.6f}, {"death_enemy3", 0.45f}};
  GameControl* gCon = nullptr;
  Object* a = nullptr;
  Object* b = nullptr;
  Object* player = nullptr;
  BoxCollider* playerBox = nullptr;
  Object* bala = nullptr;
  Object* sangre = nullptr;
  Object* score = nullptr;
  Object* self = nullptr;
  Enemy* enemy = nullptr;
  Animator* anim = nullptr;
  Object* firePoint = nullptr;
  Object* aspa = nullptr;

  // `setup` adjusts the enemy before it goes live.
  template <class Setup>
  EnemyRig(Vec3 at, float facing, Vec3 pa, Vec3 pb, Vec3 playerAt, Setup&& setup) {
    std::string err;
    if (!LoadAnimatorControllers(std::string(BANKSHOT_CONTENT_DIR) + "/animations", aw.reg,
                                 aw.w().assets(), &err))
      ADD_FAILURE() << err;
    aw.svc.prefs.SetFloat(kKeySoundVolume, 0.4f);
    aw.Make("Main Camera", {0, 0, -10}, [&](Object& o) {
      o.tag = "MainCamera";
      gCon = o.AddComponent<GameControl>();
      o.AddComponent<SoundControl>();
    });
    a = aw.Make("PuntoA", pa);
    b = aw.Make("PuntoB", pb);
    player = aw.Make("Player", playerAt, [&](Object& o) {
      o.tag = "Player";
      AddBody(o, BodyType::Kinematic);
      playerBox = AddBox(o, {1, 1}, true);
      playerBox->enabled = false;
    });

    // Bullets sit on the layer rays ignore, so an enemy's own shot never blinds it.
    bala = aw.w().NewTemplate("BalaEnemy");
    bala->tag = "BalaEnemy";
    bala->layer = 2;
    AddBody(*bala, BodyType::Dynamic);
    AddBox(*bala, {0.2f, 0.2f}, false);
    sangre = aw.w().NewTemplate("Blood");
    sangre->AddComponent<ParticleEffect>();
    score = aw.w().NewTemplate("ScoreText");
    aw.w().NewObject("Label", score)->AddComponent<Text>();

    self = aw.w().NewObject("Enemy");
    self->tag = "Enemy";
    self->SetLocalPosition(at);
    self->SetLocalRotation(Quat::FromZ(facing));
    AddBody(*self, BodyType::Kinematic);
    AddBox(*self, {0.8f, 0.8f}, true);
    self->AddComponent<SpriteRenderer>();
    anim = self->AddComponent<Animator>();
    anim->controller = "enemy";
    self->AddComponent<AudioSource>();
    enemy = self->AddComponent<Enemy>();
    Object* vision = aw.w().NewObject("Vision", self);
    vision->SetLocalPosition({0, 0.3f, 0});  // inside the own box: the ray skips it
    firePoint = aw.w().NewObject("FirePoint", self);
    firePoint->SetLocalPosition({0, 0.67f, 0});
    Object* flash = aw.w().NewObject("Fogonazo", self);
    flash->tag = "Fogonazo enemigo";
    flash->SetLocalPosition({0, 0.67f, 0});
    enemy->fogonazo = flash->AddComponent<ParticleEffect>();
    enemy->fogonazo->playOnAwake = false;
    enemy->fogonazoAudio = flash->AddComponent<AudioSource>();
    enemy->fogonazoAudio->clip = &clips[0];
    aspa = aw.w().NewObject("Aspa", self);
    enemy->puntoA = a;
    enemy->puntoB = b;
    enemy->puntoVision = vision;
    enemy->firePoint = firePoint;
    enemy->aspaIndicativa = aspa;
    enemy->balaPrefab = bala;
    enemy->bloodParticle = sangre;
    enemy->scoreText = score;
    enemy->sonidoMuerte = {&clips[0], &clips[1], &clips[2]};
    setup(*enemy);
    aw.w().Bring(self);
  }

  // Private state, read the way dumps read it.
  Json Field(const std::string& name) const { return enemy->type().FindField(name)->get(*enemy); }
  bool Walk() const { return Field("walk").get<bool>(); }
  bool Shoot() const { return Field("shoot").get<bool>(); }
  AudioSource* DeathAudio() const { return self->GetComponent<AudioSource>(); }
  int Clones(const std::string& templ) const {
    int n = 0;
    for (Object* o : aw.world->objects())
      if (o->name == templ + "(Clone)" && !o->destroyed()) ++n;
    return n;
  }
  // A still bullet overlapping the enemy: it enters the trigger at the next step.
  Object* BulletAt(const std::string& tag, Vec3 at) {
    Object* t = aw.w().FindTemplate("Shot" + tag);
    if (!t) {
      t = aw.w().NewTemplate("Shot" + tag);
      t->tag = tag;
      AddBody(*t, BodyType::Dynamic);
      AddBox(*t, {0.2f, 0.2f}, false);
    }
    return aw.w().Spawn(t, at, Quat::Identity());
  }
};

auto NoSetup = [](Enemy&) {};

TEST(EnemyTest, SetUpFixesDeathSoundAndTurningAxis) {
  std::set<std::string> picked;
  for (int i = 0; i < 30; ++i) {
    EnemyRig r({0, 0, 0}, 0, {-3, 0, 0}, {3, 0, 0}, {0, 6, 0},
               [&](Enemy& e) { e.sentidoGiro = i % 2 == 1; });
    r.aw.svc.random.Seed(static_cast<uint64_t>(i));
    r.aw.Frames(1);
    AudioSource* death = r.DeathAudio();
    ASSERT_NE(death->clip, nullptr);
    picked.insert(death->clip->name);
    EXPECT_FLOAT_EQ(death->volume, 0.4f);
    EXPECT_GE(death->pitch, 0.8f);
    EXPECT_LE(death->pitch, 1.2f);
    EXPECT_FALSE(death->isPlaying());
    EXPECT_EQ(r.Field("target").get<std::string>(), "PuntoB");
    EXPECT_EQ(r.Field("giroVec"), Json::array({0.f, 0.f, i % 2 == 1 ? -1.f : 1.f}));
  }
  // Every candidate can come up, the last one included.
  EXPECT_EQ(picked, (std::set<std::string>{"death_enemy1", "death_enemy2", "death_enemy3"}));
}

TEST(EnemyTest, NoDeathSoundsLeavesItSilentNotBroken) {
  EnemyRig r({0, 0, 0}, 0, {-3, 0, 0}, {3, 0, 0}, {0, 6, 0},
             [](Enemy& e) { e.sonidoMuerte.clear(); });
  r.aw.Frames(1);
  EXPECT_EQ(r.DeathAudio()->clip, nullptr);
  r.BulletAt("BalaPlayer", {0, 0, 0});
  r.aw.Frames(40);
  EXPECT_TRUE(r.enemy->dead);
  EXPECT_EQ(r.gCon->muertesEnemigas, 1);
}

// Frame k runs physics step k at 0.02 k s; delayed calls run after that frame's step.
TEST(EnemyTest, WaitsPatrolsStopsAtSightShootsAfterReactionAndResumes) {
  // Facing +x toward B, the player straight ahead beyond B; speed 1 keeps it short of B.
  EnemyRig r({0, 0, 0}, -90, {-3, 0, 0}, {3, 0, 0}, {6, 0, 0}, [](Enemy& e) { e.speed = 1.f; });

  // Waiting: patrol starts 1 s after the first step.
  r.aw.Frames(50);
  EXPECT_FALSE(r.Walk());
  EXPECT_EQ(r.self->Position().x, 0.f);
  r.aw.Frames(1);  // frame 51: FinDetectar from step 1 runs
  EXPECT_TRUE(r.Walk());
  EXPECT_EQ(r.self->Position().x, 0.f);
  r.aw.Frames(1);
  EXPECT_NEAR(r.self->Position().x, 0.02f, 1e-6f);
  EXPECT_EQ(r.anim->CurrentStateName(), "Walk");

  // Aiming player seen at step 61: stops that very step.
  r.aw.Frames(8);  // to frame 60
  const float stopX = r.self->Position().x;
  r.playerBox->enabled = true;
  r.aw.Frames(1);  // 61
  EXPECT_FALSE(r.Walk());
  EXPECT_EQ(r.self->Position().x, stopX);
  r.aw.Frames(49);  // 110
  EXPECT_FALSE(r.Shoot());
  r.aw.Frames(1);  // 111 = 61 + 1 s
  EXPECT_TRUE(r.Shoot());
  EXPECT_FALSE(r.Walk());

  // Gone from sight at step 131: shooting goes on until 131 + 1 s, then patrol.
  r.aw.Frames(19);  // 130
  r.playerBox->enabled = false;
  r.aw.Frames(50);  // 180
  EXPECT_TRUE(r.Shoot());
  EXPECT_EQ(r.self->Position().x, stopX);
  r.aw.Frames(1);  // 181
  EXPECT_FALSE(r.Shoot());
  EXPECT_TRUE(r.Walk());
  r.aw.Frames(1);
  EXPECT_NEAR(r.self->Position().x, stopX + 0.02f, 1e-6f);

  // Shooting from frame 112's animation (bool set at step 112) to 181: shots at 0.3 and 0.9 s.
  EXPECT_EQ(r.Clones("BalaEnemy"), 2);
}

TEST(EnemyTest, ShootingWindowOfASighting) {
  struct Case {
    const char* name;
    float tR, tV;
    int sightSteps;
    int shootFrom, shootTo;  // frames with shoot set after their delayed calls; -1 = never
  };
  // Sighting from step 61 (patrol began at 51).
  const Case cases[] = {
      {"one step, defaults: shoots for one frame", 1.f, 1.f, 1, 111, 111},
      {"half a second, defaults", 1.f, 1.f, 25, 111, 135},
      {"reaction longer than sighting plus return: never", 2.f, 0.5f, 50, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyRig r({0, 0, 0}, -90, {-3, 0, 0}, {3, 0, 0}, {6, 0, 0}, [&](Enemy& e) {
      e.speed = 1.f;
      e.tiempoReaccion = c.tR;
      e.tiempoVolverAPatrullar = c.tV;
    });
    // tV 0.5: FinDetectar from step 1 runs at frame 26.
    r.aw.Frames(60);
    ASSERT_TRUE(r.Walk());
    const float stopX = r.self->Position().x;
    r.playerBox->enabled = true;
    int first = -1, last = -1, resumed = -1;
    for (int f = 61; f <= 300; ++f) {
      if (f == 61 + c.sightSteps) r.playerBox->enabled = false;
      r.aw.Frames(1);
      if (r.Shoot()) {
        if (first < 0) first = f;
        last = f;
      }
      if (resumed < 0 && r.self->Position().x != stopX) resumed = f;
    }
    EXPECT_EQ(first, c.shootFrom);
    EXPECT_EQ(last, c.shootTo);
    // Patrol again the step after the last FinDetectar: (end of sighting) + tV + 1 step.
    const int backAt = 61 + c.sightSteps + static_cast<int>(std::lround(c.tV / 0.02f)) + 1;
    EXPECT_EQ(resumed, backAt);
  }
}

TEST(EnemyTest, SeesOnlyTheFirstColliderAndOnlyAnAimingPlayer) {
  struct Case {
    const char* name;
    Vec3 playerAt;
    bool aiming;
    bool wall;
    bool seen;
  };
  const Case cases[] = {
      {"aiming in range", {5, 0, 0}, true, false, true},
      {"at rest on the line of sight", {5, 0, 0}, false, false, false},
      {"behind a wall", {5, 0, 0}, true, true, false},
      {"beyond rangoVision", {11, 0, 0}, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // speed 0 keeps the line of sight fixed along +x.
    EnemyRig r({0, 0, 0}, -90, {-3, 0, 0}, {3, 0, 0}, c.playerAt, [](Enemy& e) { e.speed = 0.f; });
    if (c.wall) r.aw.Make("Wall", {2.5f, 0, 0}, [](Object& o) { AddBox(o, {0.5f, 4}, false); });
    r.playerBox->enabled = c.aiming;
    r.aw.Frames(120);
    EXPECT_EQ(r.Shoot(), c.seen);
    EXPECT_EQ(r.enemy->PendingCalls("Detectar") > 0, c.seen);
    EXPECT_EQ(r.enemy->PendingCalls("FinDetectar") > 0, !c.seen);
  }
}

TEST(EnemyTest, PatrolTurnsByStepFractionAndFlipsAtWaypoints) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "sentidoGiro" : "default sense");
    // Starts on A facing +y; B lies 1 unit along +x: ten steps at speed 5.
    EnemyRig r({-1, 0, 0}, 0, {-1, 0, 0}, {0, 0, 0}, {0, 8, 0},
               [&](Enemy& e) { e.sentidoGiro = mirrored; });
    r.aw.Frames(51);
    ASSERT_TRUE(r.Walk());
    r.aw.Frames(1);
    EXPECT_NEAR(r.self->Position().x, -0.9f, 1e-5f);
    EXPECT_EQ(r.self->Position().y, 0.f);
    // Toward +x the wanted turn is -90 about the axis: a tenth of it per step.
    EXPECT_NEAR(SignedZ(r.self->Rotation()), mirrored ? 9.f : -9.f, 1e-3f);

    std::vector<float> xs;
    for (int i = 0; i < 30; ++i) {
      r.aw.Frames(1);
      xs.push_back(r.self->Position().x);
    }
    // Lands on B (within a float step), then heads straight back toward A at full speed.
    EXPECT_NEAR(xs[8], 0.f, 1e-5f);
    EXPECT_LT(xs[12], xs[10]);
    EXPECT_NEAR(xs[10] - xs[11], 0.1f, 1e-4f);
  }
}

TEST(EnemyTest, PatrolEdgeCases) {
  {
    SCOPED_TRACE("waypoints at one point: stays there");
    EnemyRig r({-1, 0, 0}, 0, {1, 0, 0}, {1, 0, 0}, {0, 8, 0}, NoSetup);
    r.aw.Frames(200);
    EXPECT_EQ(r.self->Position(), (Vec3{1, 0, 0}));
    EXPECT_EQ(r.Field("target").get<std::string>(), "PuntoA");
    EXPECT_TRUE(r.Walk());
  }
  {
    SCOPED_TRACE("waypoint off the z = 0 plane is never reached");
    EnemyRig r({-1, 0, 0}, 0, {-1, 0, 0}, {1, 0, 0.001f}, {0, 8, 0}, NoSetup);
    r.aw.Frames(200);
    EXPECT_EQ(r.self->Position(), (Vec3{1, 0, 0}));
    EXPECT_EQ(r.Field("target").get<std::string>(), "PuntoB");
    EXPECT_TRUE(r.Walk());
  }
  {
    SCOPED_TRACE("speed 0 never walks nor turns");
    EnemyRig r({-1, 0, 0}, 30, {-1, 0, 0}, {1, 0, 0}, {0, 8, 0}, [](Enemy& e) { e.speed = 0.f; });
    bool everWalkBool = false;
    for (int i = 0; i < 200; ++i) {
      r.aw.Frames(1);
      everWalkBool = everWalkBool || r.anim->GetBool("walk");
    }
    EXPECT_FALSE(everWalkBool);
    EXPECT_TRUE(r.Walk());  // FinDetectar keeps setting it; the next step clears it again
    EXPECT_EQ(r.self->Position(), (Vec3{-1, 0, 0}));
    EXPECT_NEAR(SignedZ(r.self->Rotation()), 30.f, 1e-4f);
    EXPECT_EQ(r.anim->CurrentStateName(), "Idle");
  }
}

TEST(EnemyTest, DisparoSpreadsAndPushesAlongTheParentTurnedFirePoint) {
  EnemyRig r({0, 0, 0}, 30, {-3, 0, 0}, {3, 0, 0}, {0, -8, 0},
             [](Enemy& e) { e.fuerzaDisparo = 12.f; });
  r.aw.Frames(1);
  const int flashes = r.enemy->fogonazo->playCount();

  std::set<int> spreads;
  float previousFire = SignedZ(r.firePoint->Rotation());  // the scene's, for the first shot
  for (int i = 0; i < 400; ++i) {
    ASSERT_TRUE(r.enemy->CallOperation("Disparo"));
    Object* shot = r.aw.w().objects().back();
    ASSERT_EQ(shot->name, "BalaEnemy(Clone)");
    const float spread = SignedZ(r.firePoint->localRotation);
    ASSERT_NEAR(spread, std::round(spread), 1e-3f);  // whole degrees
    spreads.insert(static_cast<int>(std::lround(spread)));

    // The copy keeps the fire point's rotation from before this shot ...
    EXPECT_NEAR(SignedZ(shot->Rotation()), previousFire, 1e-3f);
    EXPECT_EQ(shot->Position(), r.firePoint->Position());
    // ... and flies along the enemy's up turned by the new spread, at fuerza / mass.
    const Vec2 v = shot->GetComponent<Rigidbody>()->Velocity();
    const float heading = 30.f + spread;
    EXPECT_NEAR(v.Length(), 12.f, 1e-3f);
    EXPECT_NEAR(FacingAngle(v.x, v.y), heading, 1e-2f);
    previousFire = SignedZ(r.firePoint->Rotation());
  }
  std::set<int> expected;
  for (int a = -10; a < 10; ++a) expected.insert(a);
  EXPECT_EQ(spreads, expected);  // -10 comes up, +10 never
  EXPECT_EQ(r.enemy->fogonazo->playCount(), flashes + 400);
  EXPECT_TRUE(r.enemy->fogonazoAudio->isPlaying());
}

TEST(EnemyTest, AnyBulletKillsOnceAndTheDeathCountsFromTheAnimation) {
  for (const char* tag : {"BalaPlayer", "BalaEnemy"}) {
    SCOPED_TRACE(tag);
    EnemyRig r({0, 0, 0}, 0, {-3, 0, 0}, {3, 0, 0}, {0, 6, 0}, NoSetup);
    r.aw.Frames(60);  // patrolling
    ASSERT_TRUE(r.Walk());
    const Vec3 hitAt = r.self->Position() + Vec3{0.2f, 0.1f, 0};
    r.BulletAt(tag, hitAt);
    r.aw.Frames(1);

    // walk is cleared too, but FinDetectar calls still pending may set it again: no effect.
    EXPECT_TRUE(r.enemy->dead);
    EXPECT_FALSE(r.self->GetComponent<BoxCollider>()->enabled);
    EXPECT_FALSE(r.aspa->activeSelf());
    EXPECT_TRUE(r.DeathAudio()->isPlaying());
    EXPECT_EQ(r.anim->CurrentStateName(), "Dead");
    ASSERT_EQ(r.Clones("Blood"), 1);
    for (Object* o : r.aw.w().objects())
      if (o->name == "Blood(Clone)") {
        EXPECT_NEAR(o->Position().x, hitAt.x, 1e-4f);
        EXPECT_NEAR(o->Position().y, hitAt.y, 1e-4f);
        EXPECT_EQ(o->Rotation(), Quat::Identity());
      }
    EXPECT_EQ(r.gCon->muertesEnemigas, 0);  // counted by the death animation, not the hit

    // A second bullet through the body finds the collider off.
    r.BulletAt("BalaEnemy", hitAt);
    const Vec3 deadAt = r.self->Position();
    r.enemy->puntos = 150;  // a multiplier made before the count is included
    r.aw.Frames(150);
    EXPECT_EQ(r.Clones("Blood"), 1);
    EXPECT_EQ(r.gCon->muertesEnemigas, 1);
    EXPECT_EQ(r.gCon->puntos, 150);
    EXPECT_EQ(r.self->Position(), deadAt);  // a dead enemy neither walks nor looks
    ASSERT_EQ(r.Clones("ScoreText"), 1);
    for (Object* o : r.aw.w().objects())
      if (o->name == "ScoreText(Clone)") {
        EXPECT_EQ(o->Position(), deadAt);
        EXPECT_EQ(o->GetComponentInChildren<Text>()->text, "150");
      }
  }
}

TEST(EnemyTest, DeathCountsAboutHalfASecondAfterTheHit) {
  EnemyRig r({0, 0, 0}, 0, {-3, 0, 0}, {3, 0, 0}, {0, 6, 0}, NoSetup);
  r.aw.Frames(5);
  r.BulletAt("BalaPlayer", {0, 0, 0});
  int countedAt = -1;
  for (int f = 1; f <= 100 && countedAt < 0; ++f) {
    r.aw.Frames(1);
    if (r.gCon->muertesEnemigas == 1) countedAt = f;
  }
  EXPECT_GE(countedAt, 25);
  EXPECT_LE(countedAt, 26);
}

TEST(EnemyTest, KilledWhileShootingNeverFiresAgain) {
  EnemyRig r({0, 0, 0}, -90, {-3, 0, 0}, {3, 0, 0}, {5, 0, 0}, [](Enemy& e) { e.speed = 0.f; });
  r.playerBox->enabled = true;
  r.aw.Frames(200);  // shooting since about 1 s
  ASSERT_EQ(r.anim->CurrentStateName(), "Shoot");
  const int shots = r.Clones("BalaEnemy");
  ASSERT_GT(shots, 0);
  r.BulletAt("BalaPlayer", {0, 0, 0});
  r.aw.Frames(200);
  EXPECT_EQ(r.Clones("BalaEnemy"), shots);
  EXPECT_EQ(r.gCon->muertesEnemigas, 1);
  EXPECT_TRUE(r.Shoot());  // not cleared at death; the death state takes over
}

TEST(EnemyTest, DeadFromSceneDataIsInertUntilABulletRunsTheDeath) {
  EnemyRig r({0, 0, 0}, -90, {-3, 0, 0}, {3, 0, 0}, {5, 0, 0}, [](Enemy& e) { e.dead = true; });
  r.playerBox->enabled = true;
  r.aw.Frames(200);
  EXPECT_EQ(r.enemy->PendingCalls("Detectar") + r.enemy->PendingCalls("FinDetectar"), 0);
  EXPECT_FALSE(r.Shoot());
  EXPECT_EQ(r.self->Position(), (Vec3{0, 0, 0}));
  EXPECT_TRUE(r.self->GetComponent<BoxCollider>()->enabled);

  r.BulletAt("BalaEnemy", {0, 0, 0});
  r.aw.Frames(40);
  EXPECT_EQ(r.Clones("Blood"), 1);
  EXPECT_EQ(r.gCon->muertesEnemigas, 1);
  EXPECT_EQ(r.gCon->puntos, 50);
}

}  // namespace
}  // namespace bs::test
