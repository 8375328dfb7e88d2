// Rigidbody and Collider: what game code reads and sets. Before a body exists the values are
// held here and handed over when it is made.
#include <algorithm>

#include "platform/core/object.h"
#include "platform/physics/physics_internal.h"

namespace bs {

namespace {
constexpr float kMinMass = 1e-4f;

// A kinematic body held as static while at rest (or a body whose type was just changed) must
// be able to carry the velocity it is given.
void Wake(b2Body* b, BodyType type) {
  if (type != BodyType::Static && b->GetType() == b2_staticBody)
    b->SetType(type == BodyType::Dynamic ? b2_dynamicBody : b2_kinematicBody);
}
}  // namespace

Rigidbody::Rigidbody() : impl_(std::make_unique<Impl>()) {}

Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      bodyType(o.bodyType),
      mass(o.mass),
      gravityScale(o.gravityScale),
      drag(o.drag),
      angularDrag(o.angularDrag),
      continuous(o.continuous),
      fixedRotation(o.fixedRotation),
      impl_(std::make_unique<Impl>()) {}

Rigidbody::~Rigidbody() = default;

Vec2 Rigidbody::Velocity() const {
  if (const b2Body* b = impl_->body) return {b->GetLinearVelocity().x, b->GetLinearVelocity().y};
  return impl_->velocity;
}

void Rigidbody::SetVelocity(Vec2 v) {
  if (b2Body* b = impl_->body) {
    if (v.x != 0.f || v.y != 0.f) Wake(b, bodyType);
    b->SetLinearVelocity(b2Vec2(v.x, v.y));
  } else {
    impl_->velocity = v;
  }
}

float Rigidbody::AngularVelocity() const {
  const b2Body* b = impl_->body;
  return (b ? b->GetAngularVelocity() : impl_->angularVelocity) * kRad2Deg;
}

void Rigidbody::SetAngularVelocity(float degPerSecond) {
  float w = degPerSecond * kDeg2Rad;
  if (b2Body* b = impl_->body) {
    if (w != 0.f) Wake(b, bodyType);
    b->SetAngularVelocity(w);
  } else {
    impl_->angularVelocity = w;
  }
}

// The object is the truth until the next sync when code has moved it since.
Vec2 Rigidbody::Position() const {
  Vec3 p = object().Position();
  if (const b2Body* b = impl_->body; b && p == impl_->syncedPos)
    return {b->GetPosition().x, b->GetPosition().y};
  return p.XY();
}

float Rigidbody::Rotation() const {
  Quat q = object().Rotation();
  if (const b2Body* b = impl_->body; b && q == impl_->syncedRot) return b->GetAngle() * kRad2Deg;
  return ZRadians(q) * kRad2Deg;
}

void Rigidbody::SetPosition(Vec2 p) {
  Object& o = object();
  Quat q = o.Rotation();
  o.SetPosition({p.x, p.y, o.Position().z});
  if (b2Body* b = impl_->body) {
    b->SetTransform(b2Vec2(p.x, p.y), q == impl_->syncedRot ? b->GetAngle() : ZRadians(q));
    impl_->syncedPos = o.Position();
    impl_->syncedRot = q;
  }
}

void Rigidbody::SetRotation(float degrees) {
  Object& o = object();
  Vec3 p = o.Position();
  o.SetRotation(Quat::FromZ(degrees));
  if (b2Body* b = impl_->body) {
    b->SetTransform(p == impl_->syncedPos ? b->GetPosition() : b2Vec2(p.x, p.y),
                    degrees * kDeg2Rad);
    impl_->syncedPos = p;
    impl_->syncedRot = o.Rotation();
  }
}

void Rigidbody::AddImpulse(Vec2 impulse) {
  if (bodyType != BodyType::Dynamic) return;  // only dynamic bodies answer to impulses
  SetVelocity(Velocity() + impulse / std::max(mass, kMinMass));
}

void Rigidbody::AddForce(Vec2 force) {
  if (bodyType != BodyType::Dynamic) return;
  if (b2Body* b = impl_->body) {
    b->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
  } else {
    impl_->force += force;
  }
}

Collider::Collider() : impl_(std::make_unique<Impl>()) {}

Collider::Collider(const Collider& o)
    : Component(o),
      isTrigger(o.isTrigger),
      offset(o.offset),
      friction(o.friction),
      bounciness(o.bounciness),
      impl_(std::make_unique<Impl>()) {}

Collider::~Collider() = default;

Rigidbody* Collider::attachedRigidbody() const {
  for (const Object* x = &object(); x; x = x->parent())
    if (Rigidbody* rb = x->GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

bool Collider::IsLiveCollider() const { return IsLive(); }

}  // namespace bs
