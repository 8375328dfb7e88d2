/*
 * Checks how the player dies from bullets and what prevents it. A test builds a PlayerRig, sets
 * the pointer with Aim, steps a frame so that the hit area follows it, then spawns a bullet on the
 * player with Bullet and steps again so that physics reports the touch. Results are read from the
 * counters in GameControl, the sprite and colour, the blood copies and the weapon's switches.
 * Aiming has to come before the bullet, because the hit area is off while the pointer is up.
 */
#include <gtest/gtest.h>

#include <string>

#include "actors/player_damage.h"
#include "actors_fixture.h"
#include "audio/sound_control.h"
#include "platform/audio/audio_source.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/render/sprite_renderer.h"
#include "platform/storage/pref_store.h"
#include "state/game_control.h"
#include "state/pref_keys.h"
#include "weapon/apuntar.h"

namespace bs::test {
namespace {

// The tint expected with all three death sprites.
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1.f};

// The player as the level frame builds him: weapon, hit area, laser, marker and damage.
struct PlayerRig {
  ActorsWorld aw;
  // The AudioSource holds a pointer to this clip, so it is a member and not a local of the
  // constructor.
  AudioClip deathClip{"death_player", 1.1f};
  GameControl* gCon = nullptr;
  Object* player = nullptr;
  BoxCollider* hitArea = nullptr;
  Apuntar* apuntar = nullptr;
  PlayerDamage* damage = nullptr;
  SpriteRenderer* spr = nullptr;
  Object* aspa = nullptr;

  PlayerRig() {
    // Stored before any object is made, so code that reads the volume when it starts finds 0.3;
    // the first test expects that value on the player's AudioSource.
    aw.svc.prefs.SetFloat(kKeySoundVolume, 0.3f);
    aw.Make("Main Camera", {0, 0, -10}, [&](Object& o) {
      o.tag = "MainCamera";
      gCon = o.AddComponent<GameControl>();
      o.AddComponent<SoundControl>();
    });
    Object* blood = aw.w().NewTemplate("Blood");
    blood->AddComponent<ParticleEffect>();

    // Joins the world last, once its components, children and references are set, so nothing
    // starts with them half filled.
    player = aw.w().NewObject("Player");
    player->tag = "Player";
    auto* rb = AddBody(*player, BodyType::Kinematic);
    hitArea = AddBox(*player, {0.8f, 0.8f}, true);
    spr = player->AddComponent<SpriteRenderer>();
    player->AddComponent<AudioSource>()->clip = &deathClip;
    apuntar = player->AddComponent<Apuntar>();
    damage = player->AddComponent<PlayerDamage>();
    apuntar->rb = rb;
    apuntar->reposoSprite = "player_rest";
    apuntar->apuntarSprite = "player_aim";
    apuntar->firePoint = aw.w().NewObject("FirePoint", player);
    apuntar->firePoint->SetLocalPosition({0, 0.7f, 0});
    apuntar->laserLine = aw.w().NewObject("Laser", player)->AddComponent<LineRenderer>();
    aspa = aw.w().NewObject("Aspa", player);
    damage->bloodParticle = blood;
    damage->muerte1 = "player_dead1";
    damage->muerte2 = "player_dead2";
    damage->muerte3 = "player_dead3";
    damage->aspaIndicativa = aspa;
    aw.w().Bring(player);
    // One frame with the pointer up, so a test begins with the player at rest.
    aw.Frames(1);
  }

  void Aim(bool held) { aw.w().pointer().held = held; }
  // The first call for a tag builds its template, and later calls in the same rig reuse it. The
  // bullet has no velocity or gravity, so it hits by being spawned over the hit area.
  Object* Bullet(const std::string& tag, Vec3 at) {
    Object* t = aw.w().FindTemplate(tag);
    if (!t) {
      t = aw.w().NewTemplate(tag);
      t->tag = tag;
      AddBody(*t, BodyType::Dynamic);
      AddBox(*t, {0.2f, 0.2f}, false);
    }
    // The 40 degree turn lets a test tell that blood appears unrotated and does not copy the
    // bullet's rotation.
    return aw.w().Spawn(t, at, Quat::FromZ(40));
  }
  // Counts spawned copies by their "(Clone)" name, which leaves out the template "Blood" itself.
  int Blood() const {
    int n = 0;
    for (Object* o : aw.world->objects())
      if (o->name == "Blood(Clone)" && !o->destroyed()) ++n;
    return n;
  }
};

TEST(PlayerDamageTest, EitherBulletKillsAndRecordsItsCause) {
  for (const char* tag : {"BalaPlayer", "BalaEnemy"}) {
    SCOPED_TRACE(tag);
    PlayerRig r;
    EXPECT_FLOAT_EQ(r.player->GetComponent<AudioSource>()->volume, 0.3f);
    r.Aim(true);
    r.aw.Frames(3);
    ASSERT_TRUE(r.hitArea->enabled);
    ASSERT_TRUE(r.apuntar->laserLine->enabled);

    r.Bullet(tag, {0.1f, 0.2f, 0});
    r.aw.Frames(1);
    const bool own = std::string(tag) == "BalaPlayer";
    EXPECT_TRUE(r.gCon->muertePlayer);
    EXPECT_EQ(r.gCon->playerMuertePlayer, own ? 1 : 0);
    EXPECT_EQ(r.gCon->enemyMuertePlayer, own ? 0 : 1);
    EXPECT_EQ(r.Blood(), 1);
    // The bullet is off the player's centre, so these values show that blood appears at the
    // bullet.
    for (Object* o : r.aw.w().objects())
      if (o->name == "Blood(Clone)") {
        EXPECT_NEAR(o->Position().x, 0.1f, 1e-4f);
        EXPECT_NEAR(o->Position().y, 0.2f, 1e-4f);
        EXPECT_EQ(o->Rotation(), Quat::Identity());
      }
    // The weapon is off for good: still holding the pointer turns nothing back on.
    EXPECT_FALSE(r.hitArea->enabled);
    EXPECT_FALSE(r.apuntar->laserLine->enabled);
    EXPECT_FALSE(r.apuntar->enabled);
    EXPECT_FALSE(r.aspa->activeSelf());
    EXPECT_TRUE(r.player->GetComponent<AudioSource>()->isPlaying());
    EXPECT_EQ(r.spr->sprite, "player_dead1");
    EXPECT_EQ(r.spr->color, kGrey);

    // A later bullet passes through the body and changes nothing.
    r.Bullet("BalaEnemy", {0, 0, 0});
    r.Bullet("BalaPlayer", {0, 0, 0});
    r.aw.Frames(5);
    // With one more bullet of each tag, a sum still at 1 means the first cause stands and no
    // second death is recorded.
    EXPECT_EQ(r.gCon->playerMuertePlayer + r.gCon->enemyMuertePlayer, 1);
    EXPECT_EQ(r.Blood(), 1);
    EXPECT_FALSE(r.hitArea->enabled);
  }
}

TEST(PlayerDamageTest, DeathSpritesAtZeroOneAndThreeSeconds) {
  PlayerRig r;
  r.Aim(true);
  r.aw.Frames(1);
  r.Bullet("BalaEnemy", {0, 0, 0});
  r.aw.Frames(1);  // hit at this frame's step
  ASSERT_EQ(r.spr->sprite, "player_dead1");
  // 49 frames after the hit make 0.98 s, one frame short of the change.
  r.aw.Frames(49);
  EXPECT_EQ(r.spr->sprite, "player_dead1");
  r.aw.Frames(1);  // 1 s
  EXPECT_EQ(r.spr->sprite, "player_dead2");
  EXPECT_EQ(r.spr->color, kGrey);
  // 50 + 99 = 149 frames make 2.98 s, so the last sprite is due on the next one, 2 s after the
  // second.
  r.aw.Frames(99);
  EXPECT_EQ(r.spr->sprite, "player_dead2");
  r.aw.Frames(1);  // 3 s
  EXPECT_EQ(r.spr->sprite, "player_dead3");
  EXPECT_EQ(r.spr->color, kGrey);
  r.aw.Frames(200);
  EXPECT_EQ(r.spr->sprite, "player_dead3");
}

TEST(PlayerDamageTest, NoDeathWhenAtRestSwitchedOffOrTouchedByOtherThings) {
  struct Case {
    const char* name;
    bool aiming;
    bool damageOn;
    const char* tag;
  };
  const Case cases[] = {
      {"player at rest: hit area off", false, true, "BalaEnemy"},
      {"level over: component switched off", true, false, "BalaPlayer"},
      {"level over, enemy bullet", true, false, "BalaEnemy"},
      {"an enemy body", true, true, "Enemy"},
      {"a wall or anything untagged", true, true, "Untagged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerRig r;
    r.Aim(c.aiming);
    r.damage->enabled = c.damageOn;
    r.aw.Frames(2);
    // The hit area follows the aim even with the damage component off, so those cases really test
    // the component and not a missing collider.
    ASSERT_EQ(r.hitArea->enabled, c.aiming);
    r.Bullet(c.tag, {0, 0, 0});
    // A deadly bullet needs one frame in the tests above, so five are ample for a wrong death to
    // show.
    r.aw.Frames(5);
    EXPECT_FALSE(r.gCon->muertePlayer);
    EXPECT_EQ(r.gCon->playerMuertePlayer + r.gCon->enemyMuertePlayer, 0);
    EXPECT_EQ(r.Blood(), 0);
    EXPECT_TRUE(r.aspa->activeSelf());
    EXPECT_EQ(r.apuntar->enabled, true);
  }
}

}  // namespace
}  // namespace bs::test
