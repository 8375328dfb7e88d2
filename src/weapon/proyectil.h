#pragma once
#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace bs {
class AudioSource;
class BoxCollider;
class Object;
class Registry;
class Rigidbody;
class SpriteRenderer;
}  // namespace bs
class GameControl;
class SoundControl;

// Every bullet, the player's (BalaPlayer) and the enemies' (BalaEnemy). It mirrors off each
// solid contact at unchanged speed and stops at its bounce limit; enemies and the player it
// only passes through, leaving blood.
class Proyectil : public bs::Component {
 public:
  int contadorRebotes = 0;
  int maximosRebotes = 9;
  bs::Object* hitEffect = nullptr;
  bs::Object* ricochetEffect = nullptr;
  bs::Object* bloodParticle = nullptr;
  bs::Object* extraRicochetText = nullptr;

  void OnFirstFrame() override;
  void OnPhysicsStep() override;
  void OnCollision(const bs::Collision& collision) override;
  void OnTriggerEnter(bs::Collider& other) override;

  void ProyectilFin();
  void DestruirBala();

 private:
  friend void RegisterWeaponComponents(bs::Registry& registry);
  bs::Rigidbody* rb = nullptr;
  bs::Vec2 lastVelocity{};
  bs::SpriteRenderer* spr = nullptr;
  bool fin = false;
  bs::BoxCollider* coll = nullptr;
  GameControl* gCon = nullptr;
  int impactosEnemigos = 0;
  SoundControl* sCon = nullptr;
  bs::AudioSource* ricochetAudio = nullptr;
  bs::AudioSource* extraRicochetAudio = nullptr;

  bool IsPlayerBullet() const;
  void SpawnBlood();
  void RewardExtraRicochet(bs::Object& enemy);
};
