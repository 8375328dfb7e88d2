/*
 * Describes Rigidbody and BoxCollider to the registry by pairing each name with a member, so
 * generic code can reach their fields by name.
 */
#include "platform/physics/register_physics.h"

namespace bs {

void RegisterPhysicsComponents(Registry& reg) {
  // velocity and angularVelocity are Computed: they come from functions over the component and are
  // given no setter, unlike the Field entries, which bind to members.
  reg.Add<Rigidbody>("Rigidbody")
      .Field("bodyType", &Rigidbody::bodyType)
      .Field("mass", &Rigidbody::mass)
      .Field("gravityScale", &Rigidbody::gravityScale)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("continuous", &Rigidbody::continuous)
      .Field("fixedRotation", &Rigidbody::fixedRotation)
      .Computed("velocity", "vec2",
                [](const Rigidbody& r) { return FieldCodec<Vec2>::Get(r.Velocity()); })
      .Computed("angularVelocity", "float",
                [](const Rigidbody& r) { return Json(r.AngularVelocity()); });
  reg.Add<BoxCollider>("BoxCollider")
      .Field("isTrigger", &BoxCollider::isTrigger)
      .Field("size", &BoxCollider::size)
      .Field("offset", &BoxCollider::offset)
      .Field("friction", &BoxCollider::friction)
      .Field("bounciness", &BoxCollider::bounciness);
}

}  // namespace bs
