#pragma once
#include "platform/core/component.h"

namespace bs {
class Animator;
class Image;
class Registry;
}  // namespace bs

// The full-screen overlay between scenes. Scene loads come 1 s after the press that starts
// them, which is the time the exit animation has to play.
class Transicion : public bs::Component {
 public:
  void OnFirstFrame() override;

  void AnimacionSalir();
  void TransicionImageEnabled();
  void TransicionImageDisabled();

 private:
  friend void RegisterLevelComponents(bs::Registry& registry);
  bs::Image* transicionImage = nullptr;
  bs::Animator* transicionAnim = nullptr;
};
