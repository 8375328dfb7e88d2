// The platform's own trigger pass. Box2D pairs no kinematic with static bodies and only sees
// where a body ends a step, so every body that can move is tested against what its step swept.
#include <box2d/b2_distance.h>

#include <algorithm>

#include "platform/physics/physics_internal.h"

namespace bs {

namespace {

using Motion = PhysicsWorld::Impl::Motion;

Motion MotionOf(const b2Body* body) {
  const b2Transform& to = body->GetTransform();
  if (!CanMove(body)) return {to, to, false};
  const b2Transform& from = RigidbodyOf(body)->impl()->start;
  return {from, to, from.p != to.p || from.q.s != to.q.s || from.q.c != to.q.c};
}

const b2PolygonShape& Box(const b2Fixture* f) {
  return *static_cast<const b2PolygonShape*>(f->GetShape());
}

// Whether box a meets box b at any moment of the step: the hull of a's start and end poses,
// taken relative to b, against b. Exact for motion without turning, which is what fast
// things do within one step.
bool Touches(const b2Fixture* fa, const Motion& ma, const b2Fixture* fb, const Motion& mb) {
  const b2PolygonShape& a = Box(fa);
  const b2PolygonShape& b = Box(fb);
  b2Vec2 pts[2 * b2_maxPolygonVertices];
  int n = 0;
  for (int i = 0; i < a.m_count; ++i) pts[n++] = b2MulT(mb.to, b2Mul(ma.to, a.m_vertices[i]));
  if (ma.moving || mb.moving)
    for (int i = 0; i < a.m_count; ++i) pts[n++] = b2MulT(mb.from, b2Mul(ma.from, a.m_vertices[i]));
  b2DistanceInput in;
  in.proxyA.Set(pts, n, 0.f);
  in.proxyB.Set(b.m_vertices, b.m_count, 0.f);
  in.transformA.SetIdentity();
  in.transformB.SetIdentity();
  in.useRadii = false;
  b2SimplexCache cache;
  cache.count = 0;
  b2DistanceOutput out;
  b2Distance(&out, &cache, &in);
  return out.distance < 10.f * b2_epsilon;
}

b2AABB SweptBounds(const b2Fixture* f, const Motion& m) {
  const b2PolygonShape& s = Box(f);
  b2AABB box;
  box.lowerBound = box.upperBound = b2Mul(m.to, s.m_vertices[0]);
  for (int i = 0; i < s.m_count; ++i) {
    b2Vec2 p = b2Mul(m.to, s.m_vertices[i]);
    box.lowerBound = b2Min(box.lowerBound, p);
    box.upperBound = b2Max(box.upperBound, p);
    if (m.moving) {
      b2Vec2 q = b2Mul(m.from, s.m_vertices[i]);
      box.lowerBound = b2Min(box.lowerBound, q);
      box.upperBound = b2Max(box.upperBound, q);
    }
  }
  return box;
}

}  // namespace

// A level holds a few dozen fixtures: testing each moving one against a flat list of boxes
// costs less than walking Box2D's tree for it.
void PhysicsWorld::Impl::FindOverlaps() {
  found.clear();
  boxes.clear();
  bounds.clear();
  triggers.clear();
  size_t movers = 0;
  bool anyTrigger = false;
  for (BoxCollider* c : colliders) {
    b2Fixture* f = c->impl()->fixture;
    if (!f) continue;
    const b2Body* body = f->GetBody();
    bool moves = CanMove(body);
    Motion m = MotionOf(body);
    boxes.push_back({f, c, m});
    bounds.push_back(moves ? SweptBounds(f, m) : f->GetAABB(0));
    triggers.push_back(f->IsSensor());
    anyTrigger |= f->IsSensor();
    if (moves) {
      std::swap(boxes[movers], boxes.back());
      std::swap(bounds[movers], bounds.back());
      std::swap(triggers[movers], triggers.back());
      ++movers;
    }
  }
  if (!anyTrigger) return;
  const size_t n = boxes.size();
  for (size_t i = 0; i < movers; ++i) {
    const b2AABB a = bounds[i];
    const bool aTrigger = triggers[i];
    for (size_t j = i + 1; j < n; ++j) {
      if (!(aTrigger | triggers[j])) continue;
      const b2AABB& b = bounds[j];
      if (b.lowerBound.x > a.upperBound.x || a.lowerBound.x > b.upperBound.x ||
          b.lowerBound.y > a.upperBound.y || a.lowerBound.y > b.upperBound.y)
        continue;
      const Sweep& x = boxes[i];
      const Sweep& y = boxes[j];
      if (x.fixture->GetBody() == y.fixture->GetBody()) continue;
      if (!LayersMeet(x.collider->impl()->layer, y.collider->impl()->layer)) continue;
      if (!Touches(x.fixture, x.motion, y.fixture, y.motion)) continue;
      bool xFirst = x.collider->impl()->seq < y.collider->impl()->seq;
      found.push_back({Key(*x.collider, *y.collider), xFirst ? x.collider : y.collider,
                       xFirst ? y.collider : x.collider});
    }
  }
  std::sort(found.begin(), found.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
}

}  // namespace bs
