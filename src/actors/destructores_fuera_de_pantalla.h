#pragma once
#include "platform/core/component.h"

// A catcher beyond the play area's edges: whatever flies into it is gone, whoever fired it.
class DestructoresFueraDePantalla : public bs::Component {
 public:
  void OnTriggerEnter(bs::Collider& other) override;
};
