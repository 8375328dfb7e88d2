#pragma once
#include "platform/core/component.h"

// Spins its object in place, clockwise for a positive speed, at the same rate at any frame rate.
class RotarObjecto : public bs::Component {
 public:
  int speed = 10;  // whole degrees per second

  void OnFrame() override;
};
