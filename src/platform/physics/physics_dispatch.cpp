// Hooks of one step: trigger exits, trigger enters, then collisions, each in creation order of
// the colliders involved. Hooks may switch things off or spawn; every check is made afresh.
#include <algorithm>

#include "platform/physics/physics_internal.h"

namespace bs {

namespace {

void SendTrigger(Object& o, Collider& other, bool enter) {
  for (size_t i = 0; i < o.components().size(); ++i) {
    Component* k = o.components()[i].get();
    if (!k->Overrides(enter ? kHookTriggerEnter : kHookTriggerExit) || !k->IsLive()) continue;
    if (enter) {
      k->OnTriggerEnter(other);
    } else {
      k->OnTriggerExit(other);
    }
  }
}

void SendCollision(Object& o, const Collision& collision) {
  for (size_t i = 0; i < o.components().size(); ++i) {
    Component* k = o.components()[i].get();
    if (k->Overrides(kHookCollision) && k->IsLive()) k->OnCollision(collision);
  }
}

// One side's view of a contact: the normal points from the other collider towards this one.
Collision SideOf(const PhysicsWorld::Impl::Contact& e, bool sideA) {
  Collision c;
  c.collider = sideA ? e.a : e.b;
  c.otherCollider = sideA ? e.b : e.a;
  c.other = &c.otherCollider->object();
  c.otherRigidbody = c.otherCollider->impl()->attached;
  b2Vec2 rel = sideA ? e.relVel : -e.relVel;
  c.relativeVelocity = {rel.x, rel.y};
  b2Vec2 n = sideA ? -e.normal : e.normal;
  for (int i = 0; i < e.count; ++i)
    c.contacts.push_back({{e.points[i].x, e.points[i].y}, {n.x, n.y}, e.separations[i]});
  return c;
}

bool ByKey(const PhysicsWorld::Impl::Pair& x, const PhysicsWorld::Impl::Pair& y) {
  return x.key < y.key;
}

}  // namespace

void PhysicsWorld::Impl::Dispatch() {
  exits.clear();
  enters.clear();
  next.clear();
  size_t i = 0, j = 0;
  while (i < overlaps.size() || j < found.size()) {
    if (j == found.size() || (i < overlaps.size() && overlaps[i].key < found[j].key)) {
      exits.push_back(overlaps[i++]);
    } else if (i == overlaps.size() || found[j].key < overlaps[i].key) {
      enters.push_back(found[j++]);
    } else {
      next.push_back(found[j]);
      ++i, ++j;
    }
  }

  for (size_t k = 0; k < exits.size(); ++k) {
    Collider* a = exits[k].a;
    Collider* b = exits[k].b;
    // A destroyed object leaves silently: see PhysicsWorld.
    if (!a || a->object().destroyed() || b->object().destroyed()) continue;
    SendTrigger(a->object(), *b, false);
    if (exits[k].a) SendTrigger(b->object(), *a, false);
  }
  for (size_t k = 0; k < enters.size(); ++k) {
    Collider* a = enters[k].a;
    Collider* b = enters[k].b;
    // Switched off by an earlier hook of this step: it never entered.
    if (!a || !a->IsLiveCollider() || !b->IsLiveCollider()) continue;
    next.push_back(enters[k]);
    SendTrigger(a->object(), *b, true);
    if (enters[k].a) SendTrigger(b->object(), *a, true);
  }
  next.erase(std::remove_if(next.begin(), next.end(), [](const Pair& p) { return !p.a; }),
             next.end());
  std::sort(next.begin(), next.end(), ByKey);
  overlaps.swap(next);

  std::stable_sort(contacts.begin(), contacts.end(),
                   [](const Contact& x, const Contact& y) { return x.key < y.key; });
  for (size_t k = 0; k < contacts.size(); ++k) {
    // One hook per pair and step, however often Box2D re-touched it in sub-steps.
    if (k > 0 && contacts[k - 1].key == contacts[k].key) continue;
    const Contact& e = contacts[k];
    if (!e.a || !e.a->IsLiveCollider() || !e.b->IsLiveCollider()) continue;
    bool aFirst = e.a->impl()->seq < e.b->impl()->seq;
    Collision first = SideOf(e, aFirst);
    SendCollision(first.collider->object(), first);
    if (!contacts[k].a) continue;
    Collision second = SideOf(contacts[k], !aFirst);
    SendCollision(second.collider->object(), second);
  }
  contacts.clear();
}

}  // namespace bs
