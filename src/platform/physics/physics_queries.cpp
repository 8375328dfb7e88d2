/*
 * Answers ray and point queries by letting Box2D call back for each candidate fixture. Both
 * queries first run the light sync, so spawned objects and bodies moved by code are in place. The
 * callbacks then drop colliders that are off or outside the mask, and creation order settles ties,
 * so Box2D's visiting order doesn't show in the result.
 */
#include <algorithm>
#include <cmath>

#include "platform/physics/physics_internal.h"

namespace bs {

namespace {

bool InMask(const Collider& c, uint32_t mask) {
  // Clamped to 0..31 when the collider was synced, which keeps the shift defined.
  int layer = c.impl()->layer;
  return (mask >> layer) & 1u;
}

// Box2D already reports no hit for a shape holding the ray's origin.
struct ClosestHit : b2RayCastCallback {
  uint32_t mask = 0;
  Collider* best = nullptr;
  b2Vec2 point{0.f, 0.f}, normal{0.f, 0.f};
  // Above any real fraction (0 to 1), so the first hit sets `best` before the tie test reads it.
  float fraction = 2.f;
  float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float t) override {
    Collider* c = ColliderOf(f);
    // A hook may have switched it off since the fixtures were last brought up to date.
    if (!c->IsLive() || !InMask(*c, mask)) return -1.f;
    if (t < fraction || (t == fraction && c->impl()->seq < best->impl()->seq)) {
      best = c;
      point = p;
      normal = n;
      fraction = t;
    }
    // Clips the ray here, so farther fixtures drop out; the -1 above skips a fixture without
    // clipping.
    return t;
  }
};

struct UnderPoint : b2QueryCallback {
  b2Vec2 p{0.f, 0.f};
  uint32_t mask = 0;
  std::vector<Collider*> out;
  bool ReportFixture(b2Fixture* f) override {
    Collider* c = ColliderOf(f);
    // The tree query matches enlarged bounds, hence the exact test.
    if (c->IsLive() && InMask(*c, mask) && f->TestPoint(p)) out.push_back(c);
    return true;
  }
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float maxDistance,
                                                uint32_t layerMask) {
  float len = direction.Length();
  // Written negated so that NaN fails too.
  if (!(len > 0.f) || !std::isfinite(len)) return std::nullopt;
  float reach = std::isfinite(maxDistance) ? std::min(maxDistance, kUnlimitedRay) : kUnlimitedRay;
  if (!(reach > 0.f)) return std::nullopt;
  impl_->Sync(false);
  Vec2 d = direction / len;
  b2Vec2 p1(origin.x, origin.y);
  b2Vec2 p2(origin.x + d.x * reach, origin.y + d.y * reach);
  ClosestHit hit;
  hit.mask = layerMask;
  impl_->b2->RayCast(&hit, p1, p2);
  if (!hit.best) return std::nullopt;
  // `d` has unit length, so fraction 0.25 of reach 20 is distance 5.
  return RaycastHit{
      hit.best, {hit.point.x, hit.point.y}, {hit.normal.x, hit.normal.y}, hit.fraction * reach};
}

std::vector<Collider*> PhysicsWorld::OverlapPoint(Vec2 point, uint32_t layerMask) {
  impl_->Sync(false);
  UnderPoint q;
  q.p.Set(point.x, point.y);
  q.mask = layerMask;
  b2AABB box;
  box.lowerBound = box.upperBound = q.p;
  impl_->b2->QueryAABB(&q, box);
  struct Ranked {
    int order;
    uint32_t seq;
    Collider* c;
  };
  std::vector<Ranked> ranked;
  ranked.reserve(q.out.size());
  for (Collider* c : q.out)
    ranked.push_back({sortKey ? sortKey(c->object()) : 0, c->impl()->seq, c});
  std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    // Highest key first, then newest: (key 2, seq 1), (5, 2), (5, 3) come out as seq 3, 2, 1.
    return a.order != b.order ? a.order > b.order : a.seq > b.seq;
  });
  std::vector<Collider*> out;
  out.reserve(ranked.size());
  for (const Ranked& r : ranked) out.push_back(r.c);
  return out;
}

}  // namespace bs
