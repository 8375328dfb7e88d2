#include "weapon/proyectil.h"

#include <cmath>

#include "actors/enemy.h"
#include "audio/sound_control.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"
#include "state/game_control.h"

namespace {
constexpr float kBulletLifetime = 5.f;
constexpr float kRemoveAfterStop = 1.f;
}  // namespace

bool Proyectil::IsPlayerBullet() const { return object().tag == "BalaPlayer"; }

void Proyectil::OnFirstFrame() {
  if (bs::Object* mainCamera = FindWithTag("MainCamera")) {
    gCon = mainCamera->GetComponent<GameControl>();
    sCon = mainCamera->GetComponent<SoundControl>();
  }
  // Changing the template sets the volume of every ricochet spawned from now on.
  if (ricochetEffect) ricochetAudio = ricochetEffect->GetComponentInChildren<bs::AudioSource>(true);
  if (ricochetAudio && sCon) ricochetAudio->volume = sCon->soundVolumen;
  if (IsPlayerBullet() && gCon) maximosRebotes = gCon->maximosRebotes;
  rb = GetComponent<bs::Rigidbody>();
  spr = GetComponent<bs::SpriteRenderer>();
  coll = GetComponent<bs::BoxCollider>();
  ScheduleCall("DestruirBala", kBulletLifetime);
}

void Proyectil::OnPhysicsStep() {
  // Step hooks run before the simulation, so this is the velocity the bullet brings into the
  // step whose collisions are reported next, before the solver's own response.
  if (rb) lastVelocity = rb->Velocity();
  // Checked here, not at the bounce: a reward after the last bounce still lifts the limit.
  if (contadorRebotes >= maximosRebotes && !fin) {
    ProyectilFin();
    fin = true;
  }
}

void Proyectil::OnCollision(const bs::Collision& collision) {
  if (collision.contacts.empty() || !rb) return;
  const float s = std::sqrt(lastVelocity.x * lastVelocity.x + lastVelocity.y * lastVelocity.y);
  const bs::Vec2 d = s > 0.00001f ? lastVelocity / s : bs::Vec2{};
  const bs::Vec2 n = collision.contacts[0].normal;
  const float k = (d.x * n.x + d.y * n.y) * -2.f;
  const bs::Vec2 r{d.x + n.x * k, d.y + n.y * k};
  rb->SetRotation(bs::FacingAngle(r.x, r.y));
  rb->SetVelocity({r.x * s, r.y * s});
  contadorRebotes += 1;
  if (IsPlayerBullet() && gCon) gCon->contadorRebotes += 1;
  if (contadorRebotes < maximosRebotes && ricochetEffect)
    Spawn(ricochetEffect, object().Position(), object().Rotation());
}

void Proyectil::OnTriggerEnter(bs::Collider& other) {
  bs::Object& o = other.object();
  if (o.tag == "Enemy") {
    SpawnBlood();
    if (IsPlayerBullet()) {
      impactosEnemigos += 1;
      if (impactosEnemigos >= 2) RewardExtraRicochet(o);
    }
  }
  if (o.tag == "Player") SpawnBlood();
}

void Proyectil::SpawnBlood() {
  if (!bloodParticle) return;
  const bs::Vec2 v = rb ? rb->Velocity() : bs::Vec2{};
  const bs::Quat turn = bs::Quat::FromToRotation({v.x, v.y, 0.f}, -object().Forward());
  Spawn(bloodParticle, object().Position(), turn);
}

void Proyectil::RewardExtraRicochet(bs::Object& enemy) {
  maximosRebotes += 1;
  if (gCon) gCon->maximosRebotes += 1;
  if (extraRicochetText) {
    extraRicochetAudio = extraRicochetText->GetComponentInChildren<bs::AudioSource>(true);
    if (extraRicochetAudio && sCon) extraRicochetAudio->volume = sCon->soundVolumen;
    Spawn(extraRicochetText, object().Position(), bs::Quat::Identity());
  }
  // The enemy adds its points when its death is counted, so the multiplier is included.
  if (Enemy* e = enemy.GetComponent<Enemy>()) e->puntos *= impactosEnemigos;
}

void Proyectil::ProyectilFin() {
  if (rb) rb->SetVelocity({0.f, 0.f});
  if (coll) coll->enabled = false;
  if (spr) spr->enabled = false;
  if (hitEffect) Spawn(hitEffect, object().Position(), bs::Quat::Identity());
  ScheduleCall("DestruirBala", kRemoveAfterStop);
}

void Proyectil::DestruirBala() { Destroy(&object()); }
