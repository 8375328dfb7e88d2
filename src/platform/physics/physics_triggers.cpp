// The platform's own trigger pass. Box2D pairs no kinematic with static bodies and only sees
// where a body ends a step, so every body that can move is tested against what its step swept.
#include <algorithm>

#include <box2d/b2_distance.h>

#include "platform/physics/physics_internal.h"

namespace bs {

namespace {

struct Gather : b2QueryCallback {
  std::vector<b2Fixture*>* out;
  bool ReportFixture(b2Fixture* f) override {
    out->push_back(f);
    return true;
  }
};

struct Motion {
  b2Transform from, to;
  bool moving;
};

Motion MotionOf(const b2Body* body) {
  const b2Transform& to = body->GetTransform();
  if (body->GetType() == b2_staticBody) return {to, to, false};
  const Rigidbody::Impl& r = *RigidbodyOf(body)->impl();
  b2Transform from(r.startPos, b2Rot(r.startAngle));
  return {from, to, r.startPos != to.p || r.startAngle != body->GetAngle()};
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
    for (int i = 0; i < a.m_count; ++i)
      pts[n++] = b2MulT(mb.from, b2Mul(ma.from, a.m_vertices[i]));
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

void PhysicsWorld::Impl::FindOverlaps() {
  found.clear();
  Gather gather;
  gather.out = &candidates;
  for (Rigidbody* rb : bodies) {
    b2Body* body = rb->impl()->body;
    if (!body || body->GetType() == b2_staticBody) continue;
    Motion mc = MotionOf(body);
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
      Collider* c = ColliderOf(f);
      candidates.clear();
      b2->QueryAABB(&gather, SweptBounds(f, mc));
      for (b2Fixture* g : candidates) {
        b2Body* gb = g->GetBody();
        if (gb == body || (!f->IsSensor() && !g->IsSensor())) continue;
        Collider* d = ColliderOf(g);
        if (!LayersMeet(c->impl()->layer, d->impl()->layer)) continue;
        bool otherMoves = gb->GetType() != b2_staticBody;
        // Two moving bodies: the earlier one's pass tests the pair.
        if (otherMoves && d->impl()->seq < c->impl()->seq) continue;
        if (!Touches(f, mc, g, MotionOf(gb))) continue;
        bool cFirst = c->impl()->seq < d->impl()->seq;
        found.push_back({Key(*c, *d), cFirst ? c : d, cFirst ? d : c});
      }
    }
  }
  std::sort(found.begin(), found.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
  found.erase(std::unique(found.begin(), found.end(),
                          [](const Pair& x, const Pair& y) { return x.key == y.key; }),
              found.end());
}

}  // namespace bs
