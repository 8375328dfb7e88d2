#pragma once
#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace bs {

class Registry;

// The ball of the headless demo scene: starts moving in a seeded random direction, counts what
// happens to it, speeds up once through a delayed call and turns round when the scene's button is
// clicked.
class DemoBall : public Component {
 public:
  Vec2 startVelocity{4.f, 0.f};
  float startSpread = 0.f;  // degrees; the start direction turns by a random amount up to this
  float boostDelay = 1.f;
  float boostFactor = 1.5f;
  int bounces = 0;
  int triggerEnters = 0;
  int presses = 0;
  int boosts = 0;
  int reversals = 0;

  void OnFirstFrame() override;
  void OnCollision(const Collision& c) override;
  void OnTriggerEnter(Collider& other) override;
  void OnPress() override;
  void Boost();    // the delayed call
  void Reverse();  // bound to the demo's button
};

// Only the demo host and sim register these; the game never places them.
void RegisterDemoComponents(Registry& registry);

}  // namespace bs
