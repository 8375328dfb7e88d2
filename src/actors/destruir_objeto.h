#pragma once
#include "platform/core/component.h"

// Timed self-removal for effects and labels; tiempo 0 leaves it to scene data to call Destruir.
class DestruirObjeto : public bs::Component {
 public:
  float tiempo = 0.f;

  void OnFirstFrame() override;
  void Destruir();
};
