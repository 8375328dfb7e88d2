// The platform's own trigger pass. Box2D pairs no kinematic with static bodies and only sees
// where a body ends a step, so every body that can move is tested against what its step swept.
#include <box2d/b2_distance.h>

#include <algorithm>

#include "platform/physics/physics_internal.h"

namespace bs {

namespace {

constexpr size_t kFlatPassLimit = 96;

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
  // A level holds a few dozen fixtures: a flat loop costs less than any index. Beyond that the
  // boxes go into a grid, so a step costs in proportion to the boxes, not their square.
  if (n <= kFlatPassLimit) {
    for (size_t i = 0; i < movers; ++i)
      for (size_t j = i + 1; j < n; ++j) TestPair(i, j);
  } else {
    GridPairs(movers);
  }
  std::sort(found.begin(), found.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
}

// Either way a pair is tested once, the box earlier in the list first, so both find the same.
void PhysicsWorld::Impl::TestPair(size_t i, size_t j) {
  if (!(triggers[i] | triggers[j])) return;
  const b2AABB& a = bounds[i];
  const b2AABB& b = bounds[j];
  if (b.lowerBound.x > a.upperBound.x || a.lowerBound.x > b.upperBound.x ||
      b.lowerBound.y > a.upperBound.y || a.lowerBound.y > b.upperBound.y)
    return;
  const Sweep& x = boxes[i];
  const Sweep& y = boxes[j];
  if (x.fixture->GetBody() == y.fixture->GetBody()) return;
  if (!LayersMeet(x.collider->impl()->layer, y.collider->impl()->layer)) return;
  if (!Touches(x.fixture, x.motion, y.fixture, y.motion)) return;
  bool xFirst = x.collider->impl()->seq < y.collider->impl()->seq;
  found.push_back({Key(*x.collider, *y.collider), xFirst ? x.collider : y.collider,
                   xFirst ? y.collider : x.collider});
}

// Movers are listed in the grid cells their bounds cover; a still box looks up the movers in
// the cells it covers. Two boxes are tested in the one cell holding the lower corner of where
// their bounds overlap, which both cover, so each pair once, the box earlier in the list first.
// Still boxes never meet each other here and are not sorted: a world of many walls costs in
// proportion to its walls. Boxes covering very many cells (long walls) are tested against
// every mover instead.
void PhysicsWorld::Impl::GridPairs(size_t movers) {
  constexpr float kCell = 2.f;
  constexpr int kMaxCells = 16;
  auto cellOf = [](float v) {
    return static_cast<int32_t>(std::floor(std::clamp(v / kCell, -1e6f, 1e6f)));
  };
  auto key = [](int32_t cx, int32_t cy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
  };
  struct Span {
    int32_t x0, x1, y0, y1;
  };
  auto spanOf = [&](uint32_t i) {
    const b2AABB& b = bounds[i];
    return Span{cellOf(b.lowerBound.x), cellOf(b.upperBound.x), cellOf(b.lowerBound.y),
                cellOf(b.upperBound.y)};
  };
  auto isLarge = [](const Span& r) {
    return int64_t(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > kMaxCells;
  };
  // Whether cell `here` holds the lower corner of the overlap of i's and j's bounds.
  auto meetsIn = [&](uint32_t i, uint32_t j, uint64_t here) {
    const b2AABB& a = bounds[i];
    const b2AABB& b = bounds[j];
    return key(cellOf(std::max(a.lowerBound.x, b.lowerBound.x)),
               cellOf(std::max(a.lowerBound.y, b.lowerBound.y))) == here;
  };
  cells.clear();
  large.clear();
  const uint32_t n = static_cast<uint32_t>(boxes.size());
  largeFlag.assign(n, 0);
  for (uint32_t i = 0; i < n; ++i) {
    const Span r = spanOf(i);
    if (isLarge(r)) {
      large.push_back(i);
      largeFlag[i] = 1;
      continue;
    }
    if (i >= movers) continue;
    for (int32_t cx = r.x0; cx <= r.x1; ++cx)
      for (int32_t cy = r.y0; cy <= r.y1; ++cy) cells.push_back({key(cx, cy), i});
  }
  std::sort(cells.begin(), cells.end(), [](const CellEntry& a, const CellEntry& b) {
    return a.key != b.key ? a.key < b.key : a.box < b.box;
  });
  // Movers with movers, sorted by index within the cell.
  for (size_t s = 0; s < cells.size();) {
    size_t e = s + 1;
    while (e < cells.size() && cells[e].key == cells[s].key) ++e;
    const uint64_t here = cells[s].key;
    for (size_t p = s; p < e; ++p)
      for (size_t q = p + 1; q < e; ++q)
        if (meetsIn(cells[p].box, cells[q].box, here)) TestPair(cells[p].box, cells[q].box);
    s = e;
  }
  // Where each cell's run of entries starts, found by hashing its key: a search of the sorted
  // list per still box would cost the log of the movers and a cache miss a level.
  constexpr uint32_t kNone = ~0u;
  size_t runs = 0;
  for (size_t s = 0; s < cells.size(); ++s) runs += s == 0 || cells[s].key != cells[s - 1].key;
  int bits = 4;
  while ((size_t{1} << bits) < 2 * runs) ++bits;
  const size_t mask = (size_t{1} << bits) - 1;
  auto slotOf = [bits](uint64_t k) {
    return static_cast<size_t>((k * 0x9E3779B97F4A7C15ull) >> (64 - bits));
  };
  cellStarts.assign(mask + 1, kNone);
  for (size_t s = 0; s < cells.size(); ++s) {
    if (s > 0 && cells[s].key == cells[s - 1].key) continue;
    size_t h = slotOf(cells[s].key);
    while (cellStarts[h] != kNone) h = (h + 1) & mask;
    cellStarts[h] = static_cast<uint32_t>(s);
  }
  auto firstIn = [&](uint64_t here) {
    for (size_t h = slotOf(here);; h = (h + 1) & mask) {
      const uint32_t s = cellStarts[h];
      if (s == kNone || cells[s].key == here) return s;
    }
  };
  // Still boxes with the movers in their cells; every mover comes before every still box.
  for (uint32_t j = static_cast<uint32_t>(movers); j < n && !cells.empty(); ++j) {
    if (largeFlag[j]) continue;
    const Span r = spanOf(j);
    for (int32_t cx = r.x0; cx <= r.x1; ++cx)
      for (int32_t cy = r.y0; cy <= r.y1; ++cy) {
        const uint64_t here = key(cx, cy);
        const uint32_t first = firstIn(here);
        if (first == kNone) continue;
        for (size_t e = first; e < cells.size() && cells[e].key == here; ++e)
          if (meetsIn(cells[e].box, j, here)) TestPair(cells[e].box, j);
      }
  }
  // Large boxes: a moving one against every other box, a still one against every mover; a
  // pair of large ones once.
  for (uint32_t l : large) {
    if (l < movers) {
      for (uint32_t j = 0; j < n; ++j)
        if (j != l && !(largeFlag[j] && j < movers && j < l))
          TestPair(std::min(j, l), std::max(j, l));
    } else {
      for (uint32_t i = 0; i < movers; ++i)
        if (!largeFlag[i]) TestPair(i, l);
    }
  }
}

}  // namespace bs
