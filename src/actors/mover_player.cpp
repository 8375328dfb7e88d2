#include "actors/mover_player.h"

#include "platform/core/object.h"
#include "platform/math/vec.h"

using bs::PositionsEqual;
using bs::Quat;
using bs::Vec3;

void MoverPlayer::OnPhysicsStep() {
  if (!walk) return;
  // A level missing a waypoint leaves the player standing rather than crashing the game.
  if (!puntoA || !puntoB || !puntoC) return;
  const float dt = DeltaTime();
  bs::Object& self = object();

  // Later tests win, so a player found on puntoC stops even if waypoints overlap.
  if (PositionsEqual(self.Position(), puntoA->Position())) target = puntoB;
  if (PositionsEqual(self.Position(), puntoB->Position())) target = puntoC;
  if (PositionsEqual(self.Position(), puntoC->Position())) walk = false;
  if (!target) return;

  const Vec3 pos = self.Position();
  const Vec3 goal = target->Position();
  const Quat wanted =
      Quat::AngleAxis(bs::FacingAngle(goal.x - pos.x, goal.y - pos.y), {0.f, 0.f, 1.f});
  self.SetRotation(Quat::Slerp(self.Rotation(), wanted, dt * rotSpeed));
  self.SetPosition(bs::MoveTowards2D(pos, goal, speed * dt));
}
