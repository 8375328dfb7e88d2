/*
 * Drives Box2D for the platform's Rigidbody and BoxCollider components and notes the contacts it
 * reports. A step runs in a fixed order: sync, record start poses, step Box2D, read the moves
 * back, then find trigger overlaps and dispatch. During the Box2D step, ShouldCollide filters
 * pairs by layer and BeginContact fills the contact list. Removing an object empties its slots and
 * raises flags rather than reshaping the lists on the spot.
 */
#include <algorithm>

#include "platform/core/world.h"
#include "platform/physics/physics_internal.h"

namespace bs {

namespace {
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
}  // namespace

PhysicsWorld::Impl::Impl(World& w) : world(w) {
  // All bits are set, so no layer is masked out until Configure copies in a matrix.
  std::fill(std::begin(matrix), std::end(matrix), 0xffffffffu);
  Reset();
}

PhysicsWorld::Impl::~Impl() = default;

uint64_t PhysicsWorld::Impl::Key(const Collider& a, const Collider& b) {
  // The smaller seq goes in the high half, so either argument order gives one key: seqs 3 and 7
  // give (3 << 32) | 7 both ways. A seq must fit in 32 bits for keys to stay distinct.
  uint64_t sa = a.impl()->seq, sb = b.impl()->seq;
  return sa < sb ? (sa << 32) | sb : (sb << 32) | sa;
}

// Triggers are found by the platform's own pass, so Box2D never pairs sensors.
bool PhysicsWorld::Impl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  if (a->IsSensor() || b->IsSensor()) return false;
  return LayersMeet(ColliderOf(a)->impl()->layer, ColliderOf(b)->impl()->layer);
}

void PhysicsWorld::Impl::BeginContact(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Contact e;
  e.a = ColliderOf(fa);
  e.b = ColliderOf(fb);
  e.key = Key(*e.a, *e.b);
  b2WorldManifold wm;
  contact->GetWorldManifold(&wm);
  e.count = contact->GetManifold()->pointCount;
  e.normal = wm.normal;
  for (int i = 0; i < e.count; ++i) {
    e.points[i] = wm.points[i];
    e.separations[i] = wm.separations[i];
  }
  e.relVel = fa->GetBody()->GetLinearVelocity() - fb->GetBody()->GetLinearVelocity();
  contacts.push_back(e);
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(world)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Configure(const WorldSettings& settings) {
  Impl& m = *impl_;
  m.gravity.Set(settings.gravity.x, settings.gravity.y);
  m.b2->SetGravity(m.gravity);
  std::copy(std::begin(settings.collisionMatrix), std::end(settings.collisionMatrix), m.matrix);
  m.refilter = true;
}

void PhysicsWorld::Step(float dt) {
  Impl& m = *impl_;
  m.Sync(true);
  // Taken after Sync and before the step: MotionOf compares these poses with the final transforms
  // to get each sweep.
  m.RecordStartPoses();
  m.contacts.clear();
  m.b2->Step(dt, kVelocityIterations, kPositionIterations);
  m.SyncBack();
  // The moves just read back are in Box2D already; anything else noted is kept for queries.
  m.TakeWorldChanges(false);
  m.FindOverlaps();
  m.Dispatch();
}

void PhysicsWorld::OnObjectRemoved(Object& o) {
  Impl& m = *impl_;
  bool any = false;
  for (const auto& up : o.components()) {
    Component* k = up.get();
    if (auto* rb = dynamic_cast<Rigidbody*>(k)) {
      Rigidbody::Impl& r = *rb->impl();
      if (r.slot < 0) continue;
      if (r.body) m.DestroyBody(*rb);
      m.Unqueue(rb);
      // A collider that outlives it (moved elsewhere) must not keep pointing at it.
      for (BoxCollider* c : m.colliders) {
        if (!c || c->impl()->attached != rb) continue;
        c->impl()->attached = nullptr;
        c->impl()->attachKnown = false;
      }
      // The slot is nulled, not erased, so the other bodies' slot numbers stay right; slot -1
      // makes a second call skip this one.
      m.bodies[r.slot] = nullptr;
      r.slot = -1;
      m.attachDirty = true;
      any = true;
    } else if (auto* c = dynamic_cast<Collider*>(k)) {
      Collider::Impl& ci = *c->impl();
      if (ci.slot < 0) continue;
      m.DropFixture(*c);
      m.Forget(c);
      if (&c->type() == m.boxColliderType) m.Unqueue(static_cast<BoxCollider*>(c));
      m.colliders[ci.slot] = nullptr;
      ci.slot = -1;
      any = true;
    }
  }
  if (any) m.holes = true;
  // The world compacts its component list after removals: look at all of it again.
  m.rescan = true;
}

void PhysicsWorld::Clear() { impl_->Reset(); }

}  // namespace bs
