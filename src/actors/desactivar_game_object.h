#pragma once
#include "platform/core/component.h"

// Lets an animation event or a control hide the object it sits on.
class DesactivarGameObject : public bs::Component {
 public:
  void DisableGameObject();
};
