// Keeping Box2D in step with the components: which bodies and fixtures exist, their shapes,
// and poses in both directions.
#include <algorithm>

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/physics_internal.h"

namespace bs {

namespace {

constexpr float kMinMass = 1e-4f;
constexpr float kMinHalfExtent = 1e-3f;  // Box2D cannot hold a box without area

float HalfExtent(float size) {
  float h = std::fabs(size) * 0.5f;
  return h > kMinHalfExtent ? h : kMinHalfExtent;  // also catches NaN
}

int ClampLayer(int layer) { return std::clamp(layer, 0, 31); }

// Identifies the chain of ancestors, so a re-parented collider looks up its body again.
uintptr_t ChainKey(const Object& o) {
  uintptr_t k = 0;
  for (const Object* x = o.parent(); x; x = x->parent())
    k = (k ^ reinterpret_cast<uintptr_t>(x)) * uintptr_t(0x9E3779B97F4A7C15ull);
  return k;
}

Rigidbody* FindAttached(const Object& o) {
  for (const Object* x = &o; x; x = x->parent())
    if (Rigidbody* rb = x->GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

// The collider's box in the frame of the object whose body carries it. Built from local
// placements only, so a body moving through the world does not make it look changed.
BakedBox Bake(const BoxCollider& c, const Object& bodyObject) {
  const Object& o = c.object();
  BakedBox b;
  b.trigger = c.isTrigger;
  b.friction = c.friction;
  b.bounciness = c.bounciness;
  if (&o == &bodyObject && !o.parent()) {  // the usual case, checked every step
    const Vec3& s = o.localScale;
    b.center.Set(c.offset.x * s.x, c.offset.y * s.y);
    b.half.Set(HalfExtent(c.size.x * s.x), HalfExtent(c.size.y * s.y));
    return b;
  }
  Vec3 p{c.offset.x, c.offset.y, 0.f};
  float angle = 0.f;
  for (const Object* x = &o; x && x != &bodyObject; x = x->parent()) {
    p = x->localPosition + x->localRotation * Scale(p, x->localScale);
    angle += ZRadians(x->localRotation);
  }
  Vec3 bodyScale = bodyObject.LossyScale();
  Vec3 scale = o.LossyScale();
  b.center.Set(p.x * bodyScale.x, p.y * bodyScale.y);
  b.angle = angle;
  b.half.Set(HalfExtent(c.size.x * scale.x), HalfExtent(c.size.y * scale.y));
  return b;
}

}  // namespace

b2BodyType B2TypeFor(BodyType type, Vec2 velocity, float angularVelocity) {
  switch (type) {
    case BodyType::Kinematic:
      return velocity.x == 0.f && velocity.y == 0.f && angularVelocity == 0.f ? b2_staticBody
                                                                              : b2_kinematicBody;
    case BodyType::Static:
      return b2_staticBody;
    default:
      return b2_dynamicBody;
  }
}

// A step brings every body and collider up to date. A query runs many times a step and brings
// up only what it must see (colliders switched on, spawned objects, bodies moved by code) of
// what the world noted as changed since; colliders that went off since are skipped by the
// queries themselves.
//
// The step passes over every body, and over the colliders that may need a call into Box2D:
// those whose object or an ancestor was moved or changed since the last step, or whose fields
// differ from what the last step read. The rest would make none, so Box2D sees the same calls
// in the same order as from a pass over all of them.
void PhysicsWorld::Impl::Sync(bool full) {
  if (!full) return SyncChanges();
  Discover();
  if (holes) Compact();
  TakeWorldChanges(false);
  for (Rigidbody* rb : bodies)
    if (MatchBody(*rb)) ApplyBodySettings(*rb);
  // A body made or dropped, a rigid body come or gone, or new layer rules: every collider.
  const bool all = attachDirty || refilter || bodiesMade;
  stepWork.clear();
  for (BoxCollider* c : colliders)
    if (all || c->impl()->stepDirty || !FieldsAsRead(*c)) stepWork.push_back(c);
  for (BoxCollider* c : stepWork) {
    SyncCollider(*c, true);
    Collider::Impl& ci = *c->impl();
    ci.stepDirty = false;
    ci.size = c->size;
    ci.offset = c->offset;
    ci.friction = c->friction;
    ci.bounciness = c->bounciness;
    ci.trigger = c->isTrigger;
  }
  attachDirty = refilter = bodiesMade = false;
  for (Rigidbody* rb : bodies)
    if (rb->impl()->body && rb->impl()->massDirty) ApplyMass(*rb);
  SyncPoses();
  ClearPending();
}

// The light form does what a pass over every body and collider would, on the few that
// changed and in the same order (creation order), so Box2D sees the same calls either way.
void PhysicsWorld::Impl::SyncChanges() {
  Discover();
  if (holes) Compact();
  TakeWorldChanges(true);
  auto bySlot = [](const auto* a, const auto* b) { return a->impl()->slot < b->impl()->slot; };
  std::sort(pendingBodies.begin(), pendingBodies.end(), bySlot);
  for (Rigidbody* rb : pendingBodies) {
    rb->impl()->queued = false;
    MatchBody(*rb);
  }
  pendingBodies.clear();
  // Bodies dropped above may have left colliders without fixtures: they joined the list.
  std::sort(pendingColliders.begin(), pendingColliders.end(), bySlot);
  for (BoxCollider* c : pendingColliders) {
    c->impl()->queued = false;
    if (!c->impl()->fixture) SyncCollider(*c, false);
  }
  pendingColliders.clear();
  for (Rigidbody* rb : massPending) {
    rb->impl()->massQueued = false;
    if (rb->impl()->body && rb->impl()->massDirty) ApplyMass(*rb);
  }
  massPending.clear();
  std::sort(posePending.begin(), posePending.end(), bySlot);
  for (Rigidbody* rb : posePending) {
    rb->impl()->poseQueued = false;
    SyncPose(*rb);
  }
  posePending.clear();
}

// A body exists while its object is live and active: made or dropped here. True when it was
// there and stays, so a full pass brings its settings up to date.
bool PhysicsWorld::Impl::MatchBody(Rigidbody& rb) {
  Rigidbody::Impl& r = *rb.impl();
  const Object& o = rb.object();
  const bool want = o.isLive() && o.activeInHierarchy() && !o.destroyed();
  if (want && !r.body) {
    CreateBody(rb);
  } else if (!want && r.body) {
    DestroyBody(rb);
  } else {
    return r.body != nullptr;
  }
  return false;
}

// Whatever a collider's box and pose are made of lies on its object and its ancestors: a move
// of any of them marks the colliders below for the step.
void PhysicsWorld::Impl::TakeWorldChanges(bool gatherPoses) {
  world.TakeChanges(moved, changed);
  for (Object* o : changed) QueueParts(*o);
  changed.clear();
  for (Object* o : moved) MarkMoved(*o, gatherPoses);
  moved.clear();
}

// Bodies moved by code, on a moved object or below it, are gathered for queries.
void PhysicsWorld::Impl::MarkMoved(const Object& o, bool gatherPoses) {
  for (const auto& k : o.components()) {
    const ComponentType* t = &k->type();
    if (t == boxColliderType) {
      static_cast<BoxCollider*>(k.get())->impl()->stepDirty = true;
    } else if (t == rigidbodyType && gatherPoses) {
      auto* rb = static_cast<Rigidbody*>(k.get());
      Rigidbody::Impl& r = *rb->impl();
      if (r.slot >= 0 && r.body && !r.poseQueued) {
        r.poseQueued = true;
        posePending.push_back(rb);
      }
    }
  }
  for (const Object* child : o.children()) MarkMoved(*child, gatherPoses);
}

void PhysicsWorld::Impl::QueueParts(const Object& o) {
  for (const auto& k : o.components()) {
    const ComponentType* t = &k->type();
    if (t == rigidbodyType) {
      Queue(static_cast<Rigidbody*>(k.get()));
    } else if (t == boxColliderType) {
      auto* c = static_cast<BoxCollider*>(k.get());
      c->impl()->stepDirty = true;
      Queue(c);
    }
  }
}

bool PhysicsWorld::Impl::FieldsAsRead(const BoxCollider& c) {
  const Collider::Impl& ci = *c.impl();
  return c.size == ci.size && c.offset == ci.offset && c.friction == ci.friction &&
         c.bounciness == ci.bounciness && c.isTrigger == ci.trigger &&
         ClampLayer(c.object().layer) == ci.layer;
}

void PhysicsWorld::Impl::Queue(Rigidbody* rb) {
  Rigidbody::Impl& r = *rb->impl();
  if (r.slot < 0 || r.queued) return;
  r.queued = true;
  pendingBodies.push_back(rb);
}

void PhysicsWorld::Impl::Queue(BoxCollider* c) {
  Collider::Impl& ci = *c->impl();
  if (ci.slot < 0 || ci.queued) return;
  ci.queued = true;
  pendingColliders.push_back(c);
}

void PhysicsWorld::Impl::MassChanged(Rigidbody& rb) {
  Rigidbody::Impl& r = *rb.impl();
  r.massDirty = true;
  if (r.massQueued || r.slot < 0) return;
  r.massQueued = true;
  massPending.push_back(&rb);
}

void PhysicsWorld::Impl::ClearPending() {
  for (Rigidbody* rb : pendingBodies) rb->impl()->queued = false;
  for (Rigidbody* rb : massPending) rb->impl()->massQueued = false;
  for (Rigidbody* rb : posePending) rb->impl()->poseQueued = false;
  for (BoxCollider* c : pendingColliders) c->impl()->queued = false;
  pendingBodies.clear();
  massPending.clear();
  posePending.clear();
  pendingColliders.clear();
}

void PhysicsWorld::Impl::Unqueue(Rigidbody* rb) {
  Rigidbody::Impl& r = *rb->impl();
  auto drop = [rb](std::vector<Rigidbody*>& v) {
    v.erase(std::remove(v.begin(), v.end(), rb), v.end());
  };
  if (r.queued) drop(pendingBodies);
  if (r.massQueued) drop(massPending);
  if (r.poseQueued) drop(posePending);
  r.queued = r.massQueued = r.poseQueued = false;
}

void PhysicsWorld::Impl::Unqueue(BoxCollider* c) {
  if (!c->impl()->queued) return;
  pendingColliders.erase(std::remove(pendingColliders.begin(), pendingColliders.end(), c),
                         pendingColliders.end());
  c->impl()->queued = false;
}

void PhysicsWorld::Impl::Discover() {
  const std::vector<Component*>& comps = world.components();
  size_t from = scanned;
  // Components only ever join at the end; after removals the list was compacted, so look again.
  if (rescan || comps.size() < scanned) from = 0;
  rescan = false;
  if (!rigidbodyType) {
    rigidbodyType = world.registry().Find<Rigidbody>();
    boxColliderType = world.registry().Find<BoxCollider>();
  }
  for (size_t i = from; i < comps.size(); ++i) {
    Component* k = comps[i];
    const ComponentType* t = &k->type();
    if (t == rigidbodyType) {
      auto* rb = static_cast<Rigidbody*>(k);
      if (rb->impl()->slot < 0) Register(rb);
    } else if (t == boxColliderType) {
      auto* c = static_cast<BoxCollider*>(k);
      if (c->impl()->slot < 0) Register(c);
    }
  }
  scanned = comps.size();
}

void PhysicsWorld::Impl::Register(Rigidbody* rb) {
  rb->impl()->slot = static_cast<int>(bodies.size());
  bodies.push_back(rb);
  attachDirty = true;
  Queue(rb);
}

void PhysicsWorld::Impl::Register(BoxCollider* c) {
  c->impl()->stepDirty = true;
  c->impl()->slot = static_cast<int>(colliders.size());
  c->impl()->seq = nextSeq++;
  colliders.push_back(c);
  Queue(c);
}

void PhysicsWorld::Impl::Compact() {
  bodies.erase(std::remove(bodies.begin(), bodies.end(), nullptr), bodies.end());
  colliders.erase(std::remove(colliders.begin(), colliders.end(), nullptr), colliders.end());
  for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->impl()->slot = static_cast<int>(i);
  for (size_t i = 0; i < colliders.size(); ++i) colliders[i]->impl()->slot = static_cast<int>(i);
  holes = false;
}

void PhysicsWorld::Impl::CreateBody(Rigidbody& rb) {
  Rigidbody::Impl& r = *rb.impl();
  const Object& o = rb.object();
  Vec3 p = o.Position();
  Quat q = o.Rotation();
  b2BodyDef d;
  d.type = B2TypeFor(rb.bodyType, r.velocity, r.angularVelocity);
  d.position.Set(p.x, p.y);
  d.angle = ZRadians(q);
  if (rb.bodyType != BodyType::Static) {
    d.linearVelocity.Set(r.velocity.x, r.velocity.y);
    d.angularVelocity = r.angularVelocity;
  }
  d.linearDamping = std::max(0.f, rb.drag);
  d.angularDamping = std::max(0.f, rb.angularDrag);
  d.gravityScale = rb.gravityScale;
  d.bullet = rb.continuous;
  d.fixedRotation = rb.fixedRotation;
  d.allowSleep = false;  // a sleeping body would miss trigger and contact events
  d.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
  r.body = b2->CreateBody(&d);
  bodiesMade = true;
  if (rb.bodyType == BodyType::Dynamic && (r.force.x != 0.f || r.force.y != 0.f))
    r.body->ApplyForceToCenter(b2Vec2(r.force.x, r.force.y), true);
  r.force = {};
  r.type = rb.bodyType;
  r.drag = rb.drag;
  r.angularDrag = rb.angularDrag;
  r.gravityScale = rb.gravityScale;
  r.bullet = rb.continuous;
  r.fixedRotation = rb.fixedRotation;
  r.mass = rb.mass;
  MassChanged(rb);
  r.syncedPos = p;
  r.syncedRot = q;
  r.start = r.body->GetTransform();
}

void PhysicsWorld::Impl::DestroyBody(Rigidbody& rb) {
  Rigidbody::Impl& r = *rb.impl();
  b2Vec2 v = r.body->GetLinearVelocity();
  r.velocity = {v.x, v.y};
  r.angularVelocity = r.body->GetAngularVelocity();
  // Colliders left without a fixture come up again at the next query if still switched on.
  for (b2Fixture* f = r.body->GetFixtureList(); f; f = f->GetNext()) {
    Collider* c = ColliderOf(f);
    c->impl()->fixture = nullptr;
    if (&c->type() == boxColliderType) Queue(static_cast<BoxCollider*>(c));
  }
  b2->DestroyBody(r.body);
  r.body = nullptr;
  bodiesMade = true;
}

void PhysicsWorld::Impl::ApplyBodySettings(Rigidbody& rb) {
  Rigidbody::Impl& r = *rb.impl();
  b2Body* b = r.body;
  if (rb.bodyType != r.type) {
    b2Vec2 v = b->GetLinearVelocity();
    b->SetType(B2TypeFor(rb.bodyType, {v.x, v.y}, b->GetAngularVelocity()));
    r.type = rb.bodyType;
    MassChanged(rb);
  }
  if (rb.drag != r.drag) b->SetLinearDamping(std::max(0.f, r.drag = rb.drag));
  if (rb.angularDrag != r.angularDrag)
    b->SetAngularDamping(std::max(0.f, r.angularDrag = rb.angularDrag));
  if (rb.gravityScale != r.gravityScale) b->SetGravityScale(r.gravityScale = rb.gravityScale);
  if (rb.continuous != r.bullet) b->SetBullet(r.bullet = rb.continuous);
  if (rb.fixedRotation != r.fixedRotation) {
    b->SetFixedRotation(r.fixedRotation = rb.fixedRotation);
    MassChanged(rb);
  }
  if (rb.mass != r.mass) MassChanged(rb);
}

// Box2D derives mass from fixture area; the component states it outright, so scale to it.
void PhysicsWorld::Impl::ApplyMass(Rigidbody& rb) {
  Rigidbody::Impl& r = *rb.impl();
  r.massDirty = false;
  r.mass = rb.mass;
  if (r.body->GetType() != b2_dynamicBody) return;
  r.body->ResetMassData();
  b2MassData md;
  r.body->GetMassData(&md);
  float m = std::max(rb.mass, kMinMass);
  float k = md.mass > 0.f ? m / md.mass : 0.f;
  md.mass = m;
  md.I *= k;
  r.body->SetMassData(&md);
}

void PhysicsWorld::Impl::SyncCollider(BoxCollider& c, bool shapes) {
  Collider::Impl& ci = *c.impl();
  const Object& o = c.object();
  if (!(c.enabled && o.isLive() && o.activeInHierarchy() && !o.destroyed())) {
    if (ci.fixture || ci.ownBody) DropFixture(c);
    return;
  }
  uintptr_t chain = ChainKey(o);
  if (attachDirty || !ci.attachKnown || chain != ci.chainKey) {
    ci.attached = FindAttached(c.object());
    ci.chainKey = chain;
    ci.attachKnown = true;
  }
  Rigidbody* rb = ci.attached;
  b2Body* target = rb ? rb->impl()->body : nullptr;
  const Object* bodyObject = target ? &rb->object() : &c.object();
  if (target && ci.ownBody) DropFixture(c);  // a rigid body appeared above it
  if (!target) {
    if (!ci.ownBody) {
      Vec3 p = c.object().Position();
      Quat q = c.object().Rotation();
      b2BodyDef d;
      d.type = b2_staticBody;
      d.position.Set(p.x, p.y);
      d.angle = ZRadians(q);
      ci.ownBody = b2->CreateBody(&d);
      ci.syncedPos = p;
      ci.syncedRot = q;
    }
    target = ci.ownBody;
  }
  if (ci.fixture && ci.fixture->GetBody() != target) DropFixture(c);

  int layer = ClampLayer(c.object().layer);
  bool layerChanged = layer != ci.layer;
  ci.layer = layer;
  BakedBox box;
  if (!ci.fixture || shapes) {
    box = Bake(c, *bodyObject);
    if (ci.fixture && !(box == ci.baked)) {
      b2Body* b = ci.fixture->GetBody();
      b->DestroyFixture(ci.fixture);
      ci.fixture = nullptr;
      if (rb && b == rb->impl()->body) MassChanged(*rb);
    }
  }
  if (!ci.fixture) {
    b2PolygonShape shape;
    shape.SetAsBox(box.half.x, box.half.y, box.center, box.angle);
    b2FixtureDef d;
    d.shape = &shape;
    d.density = 1.f;
    d.friction = box.friction;
    d.restitution = box.bounciness;
    d.isSensor = box.trigger;
    d.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<Collider*>(&c));
    ci.fixture = target->CreateFixture(&d);
    ci.baked = box;
    if (rb && target == rb->impl()->body) MassChanged(*rb);
  } else if (layerChanged || refilter) {
    ci.fixture->Refilter();
  }
}

void PhysicsWorld::Impl::DropFixture(Collider& c) {
  Collider::Impl& ci = *c.impl();
  if (ci.fixture) {
    b2Body* b = ci.fixture->GetBody();
    if (Rigidbody* rb = RigidbodyOf(b)) MassChanged(*rb);
    b->DestroyFixture(ci.fixture);
    ci.fixture = nullptr;
  }
  if (ci.ownBody) {
    b2->DestroyBody(ci.ownBody);
    ci.ownBody = nullptr;
  }
}

namespace {
// World placement, without the calls for the usual root object.
inline Vec3 WorldPosition(const Object& o) { return o.parent() ? o.Position() : o.localPosition; }
inline Quat WorldRotation(const Object& o) { return o.parent() ? o.Rotation() : o.localRotation; }
}  // namespace

// Objects moved by code carry their bodies along before anything reads them. Plain colliders
// (walls) are moved by code seldom enough to wait for the step.
void PhysicsWorld::Impl::SyncPose(Rigidbody& rb) {
  Rigidbody::Impl& r = *rb.impl();
  if (!r.body) return;
  const Object& o = rb.object();
  Vec3 p = WorldPosition(o);
  Quat q = WorldRotation(o);
  bool samePos = p == r.syncedPos, sameRot = q == r.syncedRot;
  if (samePos && sameRot) return;
  r.body->SetTransform(samePos ? r.body->GetPosition() : b2Vec2(p.x, p.y),
                       sameRot ? r.body->GetAngle() : ZRadians(q));
  r.syncedPos = p;
  r.syncedRot = q;
}

void PhysicsWorld::Impl::SyncPoses() {
  for (Rigidbody* rb : bodies) SyncPose(*rb);
  // Only a collider the step looked at can have been moved since its own body was placed.
  for (BoxCollider* c : stepWork) {
    Collider::Impl& ci = *c->impl();
    if (!ci.ownBody) continue;
    const Object& o = c->object();
    Vec3 p = WorldPosition(o);
    Quat q = WorldRotation(o);
    if (p == ci.syncedPos && q == ci.syncedRot) continue;
    ci.ownBody->SetTransform(b2Vec2(p.x, p.y), ZRadians(q));
    ci.syncedPos = p;
    ci.syncedRot = q;
  }
}

void PhysicsWorld::Impl::RecordStartPoses() {
  for (Rigidbody* rb : bodies) {
    Rigidbody::Impl& r = *rb->impl();
    if (!r.body) continue;
    r.start = r.body->GetTransform();
  }
}

void PhysicsWorld::Impl::SyncBack() {
  for (Rigidbody* rb : bodies) {
    Rigidbody::Impl& r = *rb->impl();
    if (!r.body || r.body->GetType() == b2_staticBody) continue;  // not moved by Box2D
    const b2Transform& xf = r.body->GetTransform();
    bool moved = xf.p != r.start.p, turned = xf.q.s != r.start.q.s || xf.q.c != r.start.q.c;
    if (!moved && !turned) continue;
    Object& o = rb->object();
    if (moved) o.SetPosition({xf.p.x, xf.p.y, r.syncedPos.z});
    if (turned) o.SetRotation(Quat::FromZ(r.body->GetAngle() * kRad2Deg));
    r.syncedPos = o.Position();
    r.syncedRot = o.Rotation();
  }
}

// Drops every reference to a collider that is going away; lists being walked keep their
// length, with holes.
void PhysicsWorld::Impl::Forget(Collider* c) {
  auto scrub = [c](std::vector<Pair>& v) {
    for (Pair& p : v)
      if (p.a == c || p.b == c) p.a = p.b = nullptr;
  };
  scrub(overlaps);
  scrub(found);
  scrub(exits);
  scrub(enters);
  scrub(next);
  for (Contact& e : contacts)
    if (e.a == c || e.b == c) e.a = e.b = nullptr;
}

void PhysicsWorld::Impl::Reset() {
  for (Rigidbody* rb : bodies) {
    if (!rb) continue;
    Rigidbody::Impl& r = *rb->impl();
    if (r.body) {
      b2Vec2 v = r.body->GetLinearVelocity();
      r.velocity = {v.x, v.y};
      r.angularVelocity = r.body->GetAngularVelocity();
    }
    r.body = nullptr;
    r.slot = -1;
  }
  ClearPending();
  stepWork.clear();
  bodiesMade = false;
  for (BoxCollider* c : colliders) {
    if (!c) continue;
    Collider::Impl& ci = *c->impl();
    ci.fixture = nullptr;
    ci.ownBody = nullptr;
    ci.attachKnown = false;
    ci.attached = nullptr;
    ci.slot = -1;
  }
  bodies.clear();
  colliders.clear();
  overlaps.clear();
  found.clear();
  contacts.clear();
  holes = false;
  scanned = 0;
  rescan = true;
  b2 = std::make_unique<b2World>(gravity);
  b2->SetAllowSleeping(false);
  b2->SetContactListener(this);
  b2->SetContactFilter(this);
}

}  // namespace bs
