#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace bs {
class AudioSource;
class BoxCollider;
class Camera;
class LineRenderer;
class Object;
class ParticleEffect;
class Registry;
class Rigidbody;
class SpriteRenderer;
}  // namespace bs
class GameControl;

// The player's weapon: aim while the pointer is held, fire on release, rest 0.2 s later.
// The hit area is on only while aiming, so at rest the player can be neither seen nor hit.
class Apuntar : public bs::Component {
 public:
  bs::Rigidbody* rb = nullptr;
  bs::Object* firePoint = nullptr;
  bs::Object* balaPrefab = nullptr;
  std::string reposoSprite;
  std::string apuntarSprite;
  std::string dispararSprite;
  bs::AudioSource* fogonazoAudio = nullptr;
  float fuerzaDisparo = 10.f;
  bs::ParticleEffect* fogonazo = nullptr;
  bs::LineRenderer* laserLine = nullptr;

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnPhysicsStep() override;

  void Disparo();
  void Reposo();

 private:
  friend void RegisterWeaponComponents(bs::Registry& registry);
  bs::Camera* cam = nullptr;
  bs::Vec2 mousePos{};
  bs::SpriteRenderer* spr = nullptr;
  GameControl* gCon = nullptr;
  bs::BoxCollider* boxCol = nullptr;
};
