#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/math/vec.h"
#include "platform/render/anim_param.h"

namespace bs {
class Animator;
class AudioSource;
class BoxCollider;
class ParticleEffect;
class Registry;
struct AudioClip;
}  // namespace bs
class GameControl;
class SoundControl;

// An enemy gunman: patrols between two waypoints, stops when the player is the first thing on
// its line of sight, shoots after a reaction time and patrols again once he has been out of
// sight for a while. Any bullet kills it. The rate of fire and the moment the death counts are
// its animations' business (Disparo and ContadorMuertes are animation events).
class Enemy : public bs::Component {
 public:
  float speed = 5.f;
  float rotSpeed = 5.f;
  float tiempoReaccion = 1.f;
  float tiempoVolverAPatrullar = 1.f;
  float rangoVision = 10.f;
  int puntos = 50;
  bs::Object* scoreText = nullptr;
  bs::Object* puntoA = nullptr;
  bs::Object* puntoB = nullptr;
  bs::Object* puntoVision = nullptr;
  bs::Object* balaPrefab = nullptr;
  bs::Object* firePoint = nullptr;
  float fuerzaDisparo = 10.f;
  bs::Object* aspaIndicativa = nullptr;
  bool dead = false;
  bs::Object* bloodParticle = nullptr;
  bool sentidoGiro = false;
  bs::ParticleEffect* fogonazo = nullptr;
  bs::AudioSource* fogonazoAudio = nullptr;
  std::vector<const bs::AudioClip*> sonidoMuerte;

  void OnFirstFrame() override;
  void OnPhysicsStep() override;
  void OnTriggerEnter(bs::Collider& other) override;

 private:
  friend void RegisterActorComponents(bs::Registry& reg);

  // Delayed calls: one of them is scheduled every physics step.
  void Detectar();
  void FinDetectar();
  // Animation events.
  void Disparo();
  void ContadorMuertes();

  void Morir(const bs::Collider& bala);
  int Op(int& id, const char* name);
  void Patrullar();

  bs::Object* target = nullptr;
  bs::Animator* anim = nullptr;
  bool walk = false;
  bool shoot = false;
  bs::BoxCollider* enemyCol = nullptr;
  bs::Vec3 giroVec{};
  GameControl* gCon = nullptr;
  bs::AudioSource* enemyAudio = nullptr;
  SoundControl* sCon = nullptr;
  // Looked up once: the step sets them and schedules one of the calls every time.
  bs::AnimParamHandle shootParam, walkParam;
  int detectarOp = -1, finDetectarOp = -1;
};
