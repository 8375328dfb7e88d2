#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace bs {

class World;
struct WorldSettings;
class Rigidbody;

// Layer 2 is the one ray casts skip unless a mask names it.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr uint32_t kAllLayers = 0xffffffffu;
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

enum class BodyType { Dynamic, Kinematic, Static };

class Rigidbody : public Component {
 public:
  BodyType bodyType = BodyType::Dynamic;
  float mass = 1.f;
  float gravityScale = 1.f;
  float drag = 0.f;
  float angularDrag = 0.05f;
  bool continuous = false;  // swept collision for fast bodies
  bool fixedRotation = false;

  // Setters write through to the object's placement too, so the next sync agrees.
  Vec2 Velocity() const;
  void SetVelocity(Vec2 v);
  float AngularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degPerSecond);
  Vec2 Position() const;
  void SetPosition(Vec2 p);
  float Rotation() const;  // degrees about z
  void SetRotation(float degrees);
  void AddImpulse(Vec2 impulse);  // instantaneous change of momentum
  void AddForce(Vec2 force);      // applied over the next step

  struct Impl;
  Impl* impl() const { return impl_.get(); }
  Rigidbody();
  Rigidbody(const Rigidbody& o);
  ~Rigidbody() override;

 private:
  friend class PhysicsWorld;
  std::unique_ptr<Impl> impl_;
};

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec2 offset{};
  float friction = 0.4f;
  float bounciness = 0.f;

  Rigidbody* attachedRigidbody() const;  // on this object or an ancestor
  // Colliding now: enabled, object active and not being destroyed.
  bool IsLiveCollider() const;

  struct Impl;
  Impl* impl() const { return impl_.get(); }
  Collider();
  Collider(const Collider& o);
  ~Collider() override;

 private:
  friend class PhysicsWorld;
  std::unique_ptr<Impl> impl_;
};

class BoxCollider : public Collider {
 public:
  Vec2 size{1.f, 1.f};  // before the object's scale
};

struct ContactPoint {
  Vec2 point;
  Vec2 normal;  // from the other collider towards this one
  float separation = 0.f;
};

struct Collision {
  Collider* collider = nullptr;       // this side
  Collider* otherCollider = nullptr;  // the other side
  Object* other = nullptr;
  Rigidbody* otherRigidbody = nullptr;
  Vec2 relativeVelocity{};  // this body's velocity minus the other's, at first touch
  std::vector<ContactPoint> contacts;
};

struct RaycastHit {
  Collider* collider = nullptr;
  Vec2 point{};
  Vec2 normal{};
  float distance = 0.f;
};

// Box2D behind the engine's own rules; owned by World.
//
// Bodies and fixtures follow the components: they are made when a collider or rigid body goes
// live and dropped when it is switched off or its object deactivates, polled at every step and
// query. Overlaps that end because a collider was switched off or its object deactivated are
// reported as exits; an object that is destroyed leaves silently (its partners get no exit,
// since the collider they would be handed is going away).
class PhysicsWorld {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld();

  void Configure(const WorldSettings& settings);
  // Sync placements to bodies, simulate, sync back, then dispatch the step's trigger exits,
  // trigger enters and collisions in a deterministic order.
  void Step(float dt);
  // First live collider along the ray, triggers included; colliders holding the origin skipped.
  std::optional<RaycastHit> Raycast(Vec2 origin, Vec2 direction,
                                    float maxDistance = std::numeric_limits<float>::infinity(),
                                    uint32_t layerMask = kDefaultRaycastLayers);
  // Live colliders under a point, triggers included, topmost first (higher sprite sorting
  // order, then later creation).
  std::vector<Collider*> OverlapPoint(Vec2 point, uint32_t layerMask = kAllLayers);
  // Called by World before an object's components are deleted.
  void OnObjectRemoved(Object& o);
  void Clear();

  // Drawing order of an object for point queries (its sprite's sorting order); the hosts'
  // press system sets it (host/press_system.cpp). Without it, later colliders count as on top.
  std::function<int(const Object&)> sortKey;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  World& world_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bs
