#pragma once
#include <string>

#include "platform/core/component.h"

namespace bs {
class AudioSource;
class BoxCollider;
class Registry;
class SpriteRenderer;
}  // namespace bs
class Apuntar;
class GameControl;
class SoundControl;

// Any bullet that reaches the aiming player kills him: his own after ricochets or an enemy's.
// Records the death and its cause for the level, stops the weapon and plays three death sprites.
class PlayerDamage : public bs::Component {
 public:
  bs::Object* bloodParticle = nullptr;
  std::string muerte1;
  std::string muerte2;
  std::string muerte3;
  bs::Object* aspaIndicativa = nullptr;

  void OnFirstFrame() override;
  void OnTriggerEnter(bs::Collider& other) override;

 private:
  friend void RegisterActorComponents(bs::Registry& reg);

  void Impacto(const bs::Collider& bala);
  void Muerte();
  void MuerteSpr2();
  void MuerteSpr3();

  bs::BoxCollider* playerCol = nullptr;
  Apuntar* apuntarScript = nullptr;
  bs::SpriteRenderer* spr = nullptr;
  GameControl* gCon = nullptr;
  bs::AudioSource* playerAudio = nullptr;
  SoundControl* sCon = nullptr;
};
