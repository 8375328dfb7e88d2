#pragma once
#include "platform/core/component.h"

namespace bs {
class Animator;
class AudioSource;
class BoxCollider;
class Object;
class Registry;
}  // namespace bs
class GameControl;
class SoundControl;

// A solid box that pays its ammunition to the first player bullet striking it. Any bullet
// spends it; the object stays, no longer solid.
class AmmoBox : public bs::Component {
 public:
  int ammoExtra = 5;
  bs::Object* ammoText = nullptr;

  void OnFirstFrame() override;
  void OnCollision(const bs::Collision& collision) override;

 private:
  friend void RegisterWeaponComponents(bs::Registry& registry);
  GameControl* gCon = nullptr;
  bs::Animator* anim = nullptr;
  bs::BoxCollider* coll = nullptr;
  bs::AudioSource* boxAudio = nullptr;
  SoundControl* sCon = nullptr;
};
