/*
 * Implements a ball that launches itself on its first frame, counts the events it receives, and
 * can be sped up or turned back. Registration gives the loader and the event operations their
 * names for its fields and methods.
 */
#include "platform/host/demo_behaviours.h"

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/physics.h"
#include "platform/services/log.h"
#include "platform/services/random.h"

namespace bs {

void DemoBall::OnFirstFrame() {
  Vec2 v = startVelocity;
  // The angle is drawn from both sides of startVelocity, so the direction varies but the speed
  // does not. Without a random service the ball goes straight.
  if (startSpread > 0.f && services().random) {
    const Vec3 turned = Quat::FromZ(services().random->Range(-startSpread, startSpread)) * Vec3(v);
    v = turned.XY();
  }
  if (Rigidbody* rb = GetComponent<Rigidbody>()) rb->SetVelocity(v);
  ScheduleCall("Boost", boostDelay);
}

void DemoBall::OnCollision(const Collision&) { ++bounces; }

void DemoBall::OnTriggerEnter(Collider&) { ++triggerEnters; }

void DemoBall::OnPress() { ++presses; }

void DemoBall::Boost() {
  ++boosts;
  // Scales the current velocity, so repeated boosts multiply: a factor of 1.5 takes (4, 2) to (6,
  // 3), then to (9, 4.5).
  if (Rigidbody* rb = GetComponent<Rigidbody>()) rb->SetVelocity(rb->Velocity() * boostFactor);
  if (Log* log = services().log) log->Info("demo: boost");
}

void DemoBall::Reverse() {
  ++reversals;
  if (Rigidbody* rb = GetComponent<Rigidbody>()) rb->SetVelocity(-rb->Velocity());
  if (Log* log = services().log) log->Info("demo: reverse");
}

void RegisterDemoComponents(Registry& r) {
  r.Add<DemoBall>("DemoBall")
      .Field("startVelocity", &DemoBall::startVelocity)
      .Field("startSpread", &DemoBall::startSpread)
      .Field("boostDelay", &DemoBall::boostDelay)
      .Field("boostFactor", &DemoBall::boostFactor)
      .Private("bounces", &DemoBall::bounces)
      .Private("triggerEnters", &DemoBall::triggerEnters)
      .Private("presses", &DemoBall::presses)
      .Private("boosts", &DemoBall::boosts)
      .Private("reversals", &DemoBall::reversals)
      .Op("Boost", &DemoBall::Boost)
      .Op("Reverse", &DemoBall::Reverse);
}

}  // namespace bs
