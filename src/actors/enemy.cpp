#include "actors/enemy.h"

#include <optional>
#include <string>

#include "audio/sound_control.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/animator.h"
#include "platform/render/particle_effect.h"
#include "platform/services/random.h"
#include "platform/services/services.h"
#include "platform/ui/text.h"
#include "state/game_control.h"

using bs::Quat;
using bs::Vec2;
using bs::Vec3;

void Enemy::OnFirstFrame() {
  if (bs::Object* cam = FindWithTag("MainCamera")) {
    gCon = cam->GetComponent<GameControl>();
    sCon = cam->GetComponent<SoundControl>();
  }

  // The death sound, its volume and pitch are fixed per enemy for the whole level.
  enemyAudio = GetComponent<bs::AudioSource>();
  const int n = static_cast<int>(sonidoMuerte.size());
  const int i = services().random->Range(0, n);
  if (enemyAudio) {
    // An empty list leaves the enemy silent in death rather than failing the level.
    if (n > 0) enemyAudio->clip = sonidoMuerte[static_cast<size_t>(i)];
    if (sCon) enemyAudio->volume = sCon->soundVolumen;
    enemyAudio->pitch = services().random->Range(0.8f, 1.2f);
  }

  anim = GetComponent<bs::Animator>();
  target = puntoB;
  enemyCol = GetComponent<bs::BoxCollider>();
  giroVec = sentidoGiro ? Vec3{0.f, 0.f, -1.f} : Vec3{0.f, 0.f, 1.f};
}

int Enemy::Op(int& id, const char* name) {
  if (id < 0) id = OperationId(name);
  return id;
}

void Enemy::OnPhysicsStep() {
  if (dead) return;

  // Without an eye (broken scene data) the enemy is simply blind.
  std::optional<bs::RaycastHit> hit;
  if (puntoVision) {
    const Vec3 eye = puntoVision->Position();
    const Vec3 look = puntoVision->Up();
    const Vec2 origin{eye.x, eye.y};
    const Vec2 dir{look.x, look.y};
    hit = world().physics().Raycast(origin, dir, rangoVision, bs::kDefaultRaycastLayers);
    world().DrawDebugLine(Vec3(origin), Vec3(origin + dir * rangoVision), {1.f, 0.f, 0.f, 1.f});
  }

  if (speed == 0.f) walk = false;

  // One call per step either way: the pending calls' due times are what make the reaction
  // time and the return to patrol.
  if (hit && hit->collider->object().tag == "Player") {
    walk = false;
    CancelCalls(Op(finDetectarOp, "FinDetectar"));
    ScheduleCall(Op(detectarOp, "Detectar"), tiempoReaccion);
  } else {
    ScheduleCall(Op(finDetectarOp, "FinDetectar"), tiempoVolverAPatrullar);
  }

  if (anim) {
    anim->SetBool(shootParam, "shoot", shoot);
    anim->SetBool(walkParam, "walk", walk);
  }
  if (walk) Patrullar();
}

void Enemy::Patrullar() {
  if (!puntoA || !puntoB) return;
  const float dt = DeltaTime();
  bs::Object& self = object();

  // The second test wins, so waypoints at one spot keep the enemy there.
  if (bs::PositionsEqual(self.Position(), puntoA->Position())) target = puntoB;
  if (bs::PositionsEqual(self.Position(), puntoB->Position())) target = puntoA;

  // Turning and walking are independent: after a waypoint it walks off at full speed at once
  // and comes round over several steps.
  const Vec3 pos = self.Position();
  const Vec3 goal = target->Position();
  const Quat wanted = Quat::AngleAxis(bs::FacingAngle(goal.x - pos.x, goal.y - pos.y), giroVec);
  self.SetRotation(Quat::Slerp(self.Rotation(), wanted, dt * rotSpeed));
  self.SetPosition(bs::MoveTowards2D(pos, goal, speed * dt));

  if (anim) anim->SetBool(walkParam, "walk", walk);
}

void Enemy::Detectar() { shoot = true; }

void Enemy::FinDetectar() {
  CancelCalls(Op(detectarOp, "Detectar"));
  shoot = false;
  walk = true;
}

void Enemy::Disparo() {
  if (!firePoint) return;
  bs::Object* bala = Spawn(balaPrefab, firePoint->Position(), firePoint->Rotation());

  // The spread is applied after the spawn: the bullet flies along the new aim but keeps the
  // rotation the fire point had before this shot.
  const int spread = services().random->Range(-10, 10);
  firePoint->SetLocalRotation(Quat::AngleAxis(static_cast<float>(spread), {0.f, 0.f, 1.f}));
  if (bala) {
    if (auto* rb = bala->GetComponent<bs::Rigidbody>()) {
      const Vec3 up = firePoint->Up();
      rb->AddImpulse(Vec2{up.x, up.y} * fuerzaDisparo);
    }
  }

  if (fogonazo) fogonazo->Play();
  if (fogonazoAudio) fogonazoAudio->Play();
}

void Enemy::OnTriggerEnter(bs::Collider& other) {
  // No check of dead: the collider switched off at death is what keeps a second bullet out.
  const std::string& tag = other.object().tag;
  if (tag == "BalaPlayer") Morir(other);
  if (tag == "BalaEnemy") Morir(other);
}

void Enemy::Morir(const bs::Collider& bala) {
  if (anim) anim->SetTrigger("dead");
  if (enemyAudio) enemyAudio->Play();
  if (bloodParticle) Spawn(bloodParticle, bala.object().Position(), Quat::Identity());
  if (enemyCol) enemyCol->enabled = false;
  walk = false;
  dead = true;
  if (aspaIndicativa) aspaIndicativa->SetActive(false);
}

void Enemy::ContadorMuertes() {
  // puntos is read now, so a multiplier from the fatal bullet counts.
  if (gCon) {
    gCon->muertesEnemigas += 1;
    gCon->puntos += puntos;
  }

  if (!scoreText) return;
  bs::Object* label = Spawn(scoreText, object().Position(), Quat::Identity());
  if (!label) return;
  if (auto* text = label->GetComponentInChildren<bs::Text>()) text->text = std::to_string(puntos);
}
