#pragma once
// Box2D-side state of the physics components. Only src/platform/physics/ includes this.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/physics/physics.h"

namespace bs {

class World;

// Beyond any level; lets an "unlimited" ray keep single-precision hit points.
inline constexpr float kUnlimitedRay = 1e4f;

inline float ZRadians(const Quat& q) { return 2.f * Atan2(q.z, q.w); }

// A kinematic body at rest is held by Box2D as a static one (moved by code all the same): it
// then costs no island in Box2D's solver. It becomes kinematic there once it is given a
// velocity.
b2BodyType B2TypeFor(BodyType type, Vec2 velocity, float angularVelocity);

struct Rigidbody::Impl {
  b2Body* body = nullptr;
  int slot = -1;  // index in the physics world's list; -1 when not known to it
  // Held while there is no body (before the object joins, while it is inactive).
  Vec2 velocity{};
  float angularVelocity = 0.f;  // radians per second
  Vec2 force{};
  // The object's world pose as last written to or read from the body: a difference means
  // code moved the object.
  Vec3 syncedPos{};
  Quat syncedRot{};
  // Pose at the start of the simulated step, for sweeping triggers.
  b2Transform start{b2Vec2(0.f, 0.f), b2Rot(0.f)};
  // Values last handed to Box2D, to notice changes to the public fields.
  BodyType type = BodyType::Dynamic;
  float mass = 0.f, drag = 0.f, angularDrag = 0.f, gravityScale = 0.f;
  bool bullet = false, fixedRotation = false;
  bool massDirty = true;
  // Waiting in the physics world's lists of what to bring up before the next query.
  bool queued = false, massQueued = false, poseQueued = false;
};

// The box a fixture was made from, in its body's frame.
struct BakedBox {
  b2Vec2 center{0.f, 0.f};
  float angle = 0.f;
  b2Vec2 half{0.f, 0.f};
  bool trigger = false;
  float friction = 0.f, bounciness = 0.f;
  bool operator==(const BakedBox& o) const {
    return center == o.center && angle == o.angle && half == o.half && trigger == o.trigger &&
           friction == o.friction && bounciness == o.bounciness;
  }
};

struct Collider::Impl {
  b2Fixture* fixture = nullptr;
  b2Body* ownBody = nullptr;  // the static body of a collider with no rigid body
  Rigidbody* attached = nullptr;
  uintptr_t chainKey = 0;  // the ancestors `attached` was looked up through
  bool attachKnown = false;
  int slot = -1;
  uint32_t seq = 0;  // creation order, for deterministic hooks
  int layer = 0;
  BakedBox baked;
  Vec3 syncedPos{};  // own static body, as for Rigidbody::Impl
  Quat syncedRot{};
  bool queued = false;  // in the physics world's list of colliders that may need a fixture
  // Its object or an ancestor was moved or changed since the step last brought it up.
  bool stepDirty = true;
  // The public fields as the step last read them: written directly, so compared each step.
  Vec2 size{}, offset{};
  float friction = 0.f, bounciness = 0.f;
  bool trigger = false;
};

inline Collider* ColliderOf(const b2Fixture* f) {
  return reinterpret_cast<Collider*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}
inline Rigidbody* RigidbodyOf(const b2Body* b) {
  return reinterpret_cast<Rigidbody*>(const_cast<b2Body*>(b)->GetUserData().pointer);
}
// Whether a body may move over a step: by its component's type, not Box2D's.
inline bool CanMove(const b2Body* b) {
  const Rigidbody* rb = RigidbodyOf(b);
  return rb && rb->impl()->type != BodyType::Static;
}

struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter {
  explicit Impl(World& w);
  ~Impl() override;

  World& world;
  std::unique_ptr<b2World> b2;
  b2Vec2 gravity{0.f, 0.f};
  uint32_t matrix[32];
  bool refilter = false;

  // Known components in creation order; null where one was removed.
  std::vector<Rigidbody*> bodies;
  std::vector<BoxCollider*> colliders;
  bool holes = false;
  size_t scanned = 0;  // world components already looked at
  // Registered types of the two kinds the world tracks: a pointer compare instead of a cast.
  const ComponentType* rigidbodyType = nullptr;
  const ComponentType* boxColliderType = nullptr;
  bool rescan = false;
  bool attachDirty = false;
  bool bodiesMade = false;             // a body was made or dropped since the last step
  std::vector<BoxCollider*> stepWork;  // the step's colliders to bring up, in creation order
  uint32_t nextSeq = 1;

  // What a query must see brought up first, gathered from the world's notes of what changed
  // since the last look; a step brings up everything anyway.
  std::vector<Object*> moved, changed;
  std::vector<Rigidbody*> pendingBodies, massPending, posePending;
  std::vector<BoxCollider*> pendingColliders;

  struct Pair {
    uint64_t key;
    Collider* a;  // lower creation order
    Collider* b;
  };
  std::vector<Pair> overlaps;  // trigger overlaps as of the last dispatch, sorted by key
  std::vector<Pair> found;     // this step's

  // A fixture's share of the trigger pass: where it was over the step.
  struct Motion {
    b2Transform from, to;
    bool moving;
  };
  struct Sweep {
    b2Fixture* fixture;
    Collider* collider;
    Motion motion;
  };
  // The pass's boxes, moving ones first; bounds kept apart so the pair loop reads little.
  std::vector<Sweep> boxes;
  std::vector<b2AABB> bounds;
  std::vector<uint8_t> triggers;
  // The grid of a pass with many boxes: (cell, box) entries, and boxes too big to list.
  struct CellEntry {
    uint64_t key;
    uint32_t box;
  };
  std::vector<CellEntry> cells;  // sorted by cell, then box
  std::vector<uint32_t> cellStarts;  // open-addressed by cell: where its run in `cells` starts
  std::vector<uint32_t> large;
  std::vector<uint8_t> largeFlag;

  struct Contact {
    uint64_t key;
    Collider* a;  // Box2D's fixture A: the normal points from it to b
    Collider* b;
    b2Vec2 normal;
    int count;
    b2Vec2 points[b2_maxManifoldPoints];
    float separations[b2_maxManifoldPoints];
    b2Vec2 relVel;  // a's velocity minus b's
  };
  std::vector<Contact> contacts;
  // Scratch lists of the dispatch, kept to reuse their storage.
  std::vector<Pair> exits, enters, next;

  void BeginContact(b2Contact* contact) override;
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  bool LayersMeet(int a, int b) const { return ((matrix[a] >> b) & 1u) && ((matrix[b] >> a) & 1u); }
  static uint64_t Key(const Collider& a, const Collider& b);

  // physics_sync.cpp
  void Sync(bool full);
  void SyncChanges();
  // Takes the world's notes of what changed: parts queued for queries, colliders marked for
  // the step, and, when asked, bodies moved by code gathered for queries.
  void TakeWorldChanges(bool gatherPoses);
  void MarkMoved(const Object& o, bool gatherPoses);
  bool FieldsAsRead(const BoxCollider& c);
  void QueueParts(const Object& o);
  void Queue(Rigidbody* rb);
  void Queue(BoxCollider* c);
  void MassChanged(Rigidbody& rb);
  void ClearPending();
  void Unqueue(Rigidbody* rb);
  void Unqueue(BoxCollider* c);
  void SyncPose(Rigidbody& rb);
  void Discover();
  void Register(Rigidbody* rb);
  void Register(BoxCollider* c);
  void Compact();
  bool MatchBody(Rigidbody& rb);
  void CreateBody(Rigidbody& rb);
  void DestroyBody(Rigidbody& rb);
  void ApplyBodySettings(Rigidbody& rb);
  void ApplyMass(Rigidbody& rb);
  void SyncCollider(BoxCollider& c, bool shapes);
  void DropFixture(Collider& c);
  void SyncPoses();
  void RecordStartPoses();
  void SyncBack();
  void Forget(Collider* c);
  void Reset();

  // physics_triggers.cpp
  void FindOverlaps();
  void TestPair(size_t i, size_t j);
  void GridPairs(size_t movers);
  // physics_dispatch.cpp
  void Dispatch();
};

}  // namespace bs
