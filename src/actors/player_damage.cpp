/*
 * Turns a bullet's touch into the player's death. The trigger handler tells by the bullet's tag
 * who fired it, has Impacto stop further hits and aiming, records the death in the game control,
 * and lets Muerte start a chain of delayed calls that swaps the body's sprites. The components it
 * works on are looked up on the first frame, and each is optional.
 */
#include "actors/player_damage.h"

#include "audio/sound_control.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/line_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "state/game_control.h"
#include "weapon/apuntar.h"

namespace {
// The rest tint doubles as the dead one.
constexpr bs::Color kGrey{0.5f, 0.5f, 0.5f, 1.f};
}  // namespace

void PlayerDamage::OnFirstFrame() {
  playerCol = GetComponent<bs::BoxCollider>();
  apuntarScript = GetComponent<Apuntar>();
  spr = GetComponent<bs::SpriteRenderer>();
  if (bs::Object* cam = FindWithTag("MainCamera")) {
    gCon = cam->GetComponent<GameControl>();
    sCon = cam->GetComponent<SoundControl>();
  }
  playerAudio = GetComponent<bs::AudioSource>();
  // Copied once: a later change of soundVolumen does not reach this source from here.
  if (playerAudio && sCon) playerAudio->volume = sCon->soundVolumen;
}

// Both tags kill alike; only the counter differs.
void PlayerDamage::OnTriggerEnter(bs::Collider& other) {
  const std::string& tag = other.object().tag;
  if (tag == "BalaPlayer") {
    Impacto(other);
    if (gCon) {
      gCon->muertePlayer = true;
      gCon->playerMuertePlayer += 1;
    }
    Muerte();
  }
  if (tag == "BalaEnemy") {
    Impacto(other);
    if (gCon) {
      gCon->muertePlayer = true;
      gCon->enemyMuertePlayer += 1;
    }
    Muerte();
  }
}

void PlayerDamage::Impacto(const bs::Collider& bala) {
  if (bloodParticle) Spawn(bloodParticle, bala.object().Position(), bs::Quat::Identity());
  // With the collider off, later bullets pass through the body.
  if (playerCol) playerCol->enabled = false;
  if (apuntarScript) {
    // The laser is a component of its own, so it is switched off separately from the aiming
    // script.
    if (apuntarScript->laserLine) apuntarScript->laserLine->enabled = false;
    apuntarScript->enabled = false;
  }
}

void PlayerDamage::Muerte() {
  if (spr) {
    spr->sprite = muerte1;
    spr->color = kGrey;
  }
  if (aspaIndicativa) aspaIndicativa->SetActive(false);
  if (playerAudio) playerAudio->Play();
  ScheduleCall("MuerteSpr2", 1.f);
}

void PlayerDamage::MuerteSpr2() {
  if (spr) {
    spr->sprite = muerte2;
    spr->color = kGrey;
  }
  // Counted from this call, so muerte3 shows about 3 s after the hit (1 + 2).
  ScheduleCall("MuerteSpr3", 2.f);
}

void PlayerDamage::MuerteSpr3() {
  // The colour stays the grey set by the earlier steps.
  if (spr) spr->sprite = muerte3;
}
