#pragma once
#include "platform/core/component.h"

// The player's one walk of a level: puntoA, over puntoB, to puntoC, where he stops for good.
class MoverPlayer : public bs::Component {
 public:
  float speed = 5.f;
  float rotSpeed = 5.f;
  bs::Object* puntoA = nullptr;
  bs::Object* puntoB = nullptr;
  bs::Object* puntoC = nullptr;
  bs::Object* puntoD = nullptr;  // kept for scene data; no step reads it
  bs::Object* target = nullptr;
  bool walk = false;

  void OnPhysicsStep() override;
};
