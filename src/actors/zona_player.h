#pragma once
#include "platform/core/component.h"

class MoverPlayer;

// A pressable area that sets the player walking, unless he already stands in it.
class ZonaPlayer : public bs::Component {
 public:
  MoverPlayer* movPlayer = nullptr;
  bool enZona = false;

  void OnPress() override;
  void OnTriggerEnter(bs::Collider& other) override;
  void OnTriggerExit(bs::Collider& other) override;
};
