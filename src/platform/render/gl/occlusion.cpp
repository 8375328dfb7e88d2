#include "platform/render/gl/occlusion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bs::gl {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Covers smaller than this hide too little to be worth testing the quads before them against.
constexpr float kMinCoverShare = 1.f / 400.f;
constexpr size_t kMaxCovers = 64;
constexpr size_t kMaxRemembered = 256;
// A quad cut round a cover is drawn as at most this many pieces; past it, whole.
constexpr size_t kMaxPieces = 8;
// Runs of tiles longer than this are not checked for being one rectangle.
constexpr size_t kMaxRun = 256;

using Box = OcclusionCuller::Box;

Box Bounds(const Vertex* q) {
  Box b{q[0].x, q[0].y, q[0].x, q[0].y};
  for (int i = 1; i < 4; ++i) {
    b.x0 = std::min(b.x0, q[i].x);
    b.y0 = std::min(b.y0, q[i].y);
    b.x1 = std::max(b.x1, q[i].x);
    b.y1 = std::max(b.y1, q[i].y);
  }
  return b;
}

// Corners on the corners of the bounding box, u following x alone and v following y alone:
// such a quad can be cut into smaller ones that sample the same texels at the same pixels.
bool AxisRect(const Vertex* q, const Box& b) {
  if (!(b.x0 < b.x1 && b.y0 < b.y1)) return false;
  int corners = 0;
  for (int i = 0; i < 4; ++i) {
    const bool left = q[i].x == b.x0, right = q[i].x == b.x1;
    const bool bottom = q[i].y == b.y0, top = q[i].y == b.y1;
    if (!(left || right) || !(bottom || top)) return false;
    corners |= 1 << ((right ? 1 : 0) + (top ? 2 : 0));
    for (int k = 0; k < i; ++k) {
      if (q[k].x == q[i].x && q[k].u != q[i].u) return false;
      if (q[k].y == q[i].y && q[k].v != q[i].v) return false;
    }
  }
  return corners == 15;
}

// A sprite quad at full tint whose corners are the corners of its bounding box.
bool SolidRect(const Vertex* q, const Box& b) {
  for (int i = 0; i < 4; ++i)
    if (q[i].text != 0.f || q[i].a != 255) return false;
  return AxisRect(q, b);
}

bool Plain(const Vertex* q) {
  for (int i = 1; i < 4; ++i)
    if (q[i].u != q[0].u || q[i].v != q[0].v) return false;
  return q[0].text == 0.f;
}

float Area(const Box& b) { return (b.x1 - b.x0) * (b.y1 - b.y0); }

bool Overlap(const Box& a, const Box& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The quad's pixels that a cover does not surely cover, as boxes.
void Subtract(const Box& p, const Box& k, std::vector<Box>& out) {
  if (!Overlap(p, k)) return out.push_back(p);
  float y0 = p.y0, y1 = p.y1;
  if (k.y0 > p.y0) out.push_back({p.x0, p.y0, p.x1, k.y0}), y0 = k.y0;
  if (k.y1 < p.y1) out.push_back({p.x0, k.y1, p.x1, p.y1}), y1 = k.y1;
  if (k.x0 > p.x0) out.push_back({p.x0, y0, k.x0, y1});
  if (k.x1 < p.x1) out.push_back({k.x1, y0, p.x1, y1});
}

// The piece `b` of the axis-aligned quad `q`, its texture coordinates where the quad has them.
void AppendPiece(const Vertex* q, const Box& whole, const Box& b, DrawList& out) {
  Vertex piece[4];
  for (int i = 0; i < 4; ++i) {
    piece[i] = q[i];
    const bool right = q[i].x == whole.x1, top = q[i].y == whole.y1;
    piece[i].x = right ? b.x1 : b.x0;
    piece[i].y = top ? b.y1 : b.y0;
  }
  // u along x from the quad's left corners to its right ones, v along y likewise.
  float uL = 0, uR = 0, vB = 0, vT = 0;
  for (int i = 0; i < 4; ++i) {
    (q[i].x == whole.x1 ? uR : uL) = q[i].u;
    (q[i].y == whole.y1 ? vT : vB) = q[i].v;
  }
  const float w = whole.x1 - whole.x0, h = whole.y1 - whole.y0;
  for (Vertex& v : piece) {
    v.u = uL + (uR - uL) * ((v.x - whole.x0) / w);
    v.v = vB + (vT - vB) * ((v.y - whole.y0) / h);
  }
  out.Append(piece, 1);
}

}  // namespace

double CoveredPixels(const DrawList& list, int w, int h) {
  const float edge[4] = {0.f, static_cast<float>(w), 0.f, static_cast<float>(h)};
  double total = 0;
  const Vertex* v = list.vertices().data();
  for (size_t i = 0; i < list.QuadCount(); ++i) {
    const Vertex* q = v + i * 4;
    // The quad clipped to the framebuffer edge by edge (a convex polygon of at most 8
    // corners), then its area.
    Vec2 poly[8], next[8];
    int n = 4;
    for (int k = 0; k < 4; ++k) poly[k] = {q[k].x, q[k].y};
    for (int e = 0; e < 4 && n > 0; ++e) {
      const bool alongX = e < 2, low = e % 2 == 0;
      auto inside = [&](Vec2 p) {
        const float c = alongX ? p.x : p.y;
        return low ? c >= edge[e] : c <= edge[e];
      };
      int m = 0;
      for (int k = 0; k < n; ++k) {
        const Vec2 a = poly[k], b = poly[(k + 1) % n];
        if (inside(a)) next[m++] = a;
        if (inside(a) != inside(b) && m < 8) {
          const float t = alongX ? (edge[e] - a.x) / (b.x - a.x) : (edge[e] - a.y) / (b.y - a.y);
          next[m++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        }
      }
      n = m;
      std::copy(next, next + n, poly);
    }
    double a = 0;
    for (int k = 0; k < n; ++k) {
      const Vec2 p = poly[k], o = poly[(k + 1) % n];
      a += double(p.x) * o.y - double(o.x) * p.y;
    }
    total += std::abs(a) * 0.5;
  }
  return total;
}

bool OcclusionCuller::OpaqueTexels(float u0, float v0, float u1, float v1) {
  const std::array<float, 4> key{u0, v0, u1, v1};
  if (auto it = opaque_.find(key); it != opaque_.end()) return it->second;
  bool solid = atlas_.width > 0 && atlas_.height > 0 &&
               atlas_.rgba.size() == size_t(atlas_.width) * atlas_.height * 4;
  if (solid) {
    // Rows go down the image as v grows; bilinear filtering reaches a texel beyond.
    auto span = [](float a, float b, int n) {
      const int lo = static_cast<int>(std::floor(std::min(a, b) * n)) - 1;
      const int hi = static_cast<int>(std::floor(std::max(a, b) * n)) + 1;
      return std::pair<int, int>{std::clamp(lo, 0, n - 1), std::clamp(hi, 0, n - 1)};
    };
    const auto [x0, x1] = span(u0, u1, atlas_.width);
    const auto [y0, y1] = span(v0, v1, atlas_.height);
    for (int y = y0; y <= y1 && solid; ++y) {
      const uint8_t* row = atlas_.rgba.data() + (size_t(y) * atlas_.width) * 4;
      for (int x = x0; x <= x1; ++x)
        if (row[x * 4 + 3] != 255) {
          solid = false;
          break;
        }
    }
  }
  // Bounded, should a cover's texture coordinates move every frame.
  if (opaque_.size() >= kMaxRemembered) opaque_.clear();
  opaque_.emplace(key, solid);
  return solid;
}

bool OcclusionCuller::Opaque(const Vertex* q) {
  float u0 = q[0].u, v0 = q[0].v, u1 = q[0].u, v1 = q[0].v;
  for (int k = 0; k < 4; ++k) {
    if (q[k].text != 0.f || q[k].a != 255) return false;
    u0 = std::min(u0, q[k].u);
    v0 = std::min(v0, q[k].v);
    u1 = std::max(u1, q[k].u);
    v1 = std::max(v1, q[k].v);
  }
  return OpaqueTexels(u0, v0, u1, v1);
}

// The texels of a uv rectangle that are not fully transparent, a texel of filtering margin
// round them, in uv; empty when all are.
OcclusionCuller::Box OcclusionCuller::Shown(float u0, float v0, float u1, float v1) {
  const std::array<float, 4> key{u0, v0, u1, v1};
  if (auto it = shown_.find(key); it != shown_.end()) return it->second;
  Box out{u0, v0, u1, v1};
  const int W = atlas_.width, H = atlas_.height;
  if (W > 0 && H > 0 && atlas_.rgba.size() == size_t(W) * H * 4) {
    const int x0 = std::clamp(static_cast<int>(std::floor(u0 * W)), 0, W - 1);
    const int x1 = std::clamp(static_cast<int>(std::ceil(u1 * W)) - 1, 0, W - 1);
    const int y0 = std::clamp(static_cast<int>(std::floor(v0 * H)), 0, H - 1);
    const int y1 = std::clamp(static_cast<int>(std::ceil(v1 * H)) - 1, 0, H - 1);
    int lx = W, ly = H, hx = -1, hy = -1;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (atlas_.rgba[(size_t(y) * W + x) * 4 + 3] != 0)
          lx = std::min(lx, x), hx = std::max(hx, x), ly = std::min(ly, y), hy = std::max(hy, y);
    if (hx < 0) {
      out = {0, 0, 0, 0};
    } else {
      out.x0 = std::max(u0, static_cast<float>(lx - 1) / W);
      out.x1 = std::min(u1, static_cast<float>(hx + 2) / W);
      out.y0 = std::max(v0, static_cast<float>(ly - 1) / H);
      out.y1 = std::min(v1, static_cast<float>(hy + 2) / H);
    }
  }
  if (shown_.size() >= kMaxRemembered) shown_.clear();
  shown_.emplace(key, out);
  return out;
}

// A sprite's transparent margin draws nothing: the quad is cut down to the texels that show.
// Only quads whose u runs along one pair of edges and v along the other, as sprites' do.
bool OcclusionCuller::Trim(Vertex* q) {
  if (q[0].text != 0.f) return false;
  if (!(q[0].u == q[3].u && q[1].u == q[2].u && q[0].v == q[1].v && q[2].v == q[3].v)) return false;
  const float ua = q[0].u, ub = q[1].u, va = q[0].v, vb = q[3].v;
  if (ua == ub || va == vb) return false;
  const Box s = Shown(std::min(ua, ub), std::min(va, vb), std::max(ua, ub), std::max(va, vb));
  if (s.x0 == std::min(ua, ub) && s.x1 == std::max(ua, ub) && s.y0 == std::min(va, vb) &&
      s.y1 == std::max(va, vb))
    return false;
  // Where along each edge the kept texels start and end, 0 at corner 0 and 1 at the far one.
  auto along = [](float x, float a, float b) { return (x - a) / (b - a); };
  const float s0 = along(ua < ub ? s.x0 : s.x1, ua, ub), s1 = along(ua < ub ? s.x1 : s.x0, ua, ub);
  const float t0 = along(va < vb ? s.y0 : s.y1, va, vb), t1 = along(va < vb ? s.y1 : s.y0, va, vb);
  if (!(s1 > s0 && t1 > t0)) {
    for (int k = 0; k < 4; ++k) q[k].a = 0;  // nothing shows: dropped below
    return true;
  }
  const Vec2 o{q[0].x, q[0].y}, ex{q[1].x - q[0].x, q[1].y - q[0].y},
      ey{q[3].x - q[0].x, q[3].y - q[0].y};
  auto at = [&](float a, float b) { return Vec2{o.x + ex.x * a + ey.x * b, o.y + ex.y * a + ey.y * b}; };
  const float st[4][2] = {{s0, t0}, {s1, t0}, {s1, t1}, {s0, t1}};
  for (int k = 0; k < 4; ++k) {
    const Vec2 p = at(st[k][0], st[k][1]);
    q[k].x = p.x;
    q[k].y = p.y;
    q[k].u = ua + (ub - ua) * st[k][0];
    q[k].v = va + (vb - va) * st[k][1];
  }
  return true;
}

const DrawList& OcclusionCuller::Visible(const DrawList& list, int w, int h, DrawList& scratch) {
  const size_t n = list.QuadCount();
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const float minCover = fw * fh * kMinCoverShare;
  lastCulled_ = 0;

  work_.assign(list.vertices().begin(), list.vertices().end());
  Vertex* v = work_.data();
  bool changed = false;
  hidden_.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    // Only parallelograms, so that cutting along the texture's axes is exact.
    const Vertex* q = v + i * 4;
    if (q[0].x + q[2].x == q[1].x + q[3].x && q[0].y + q[2].y == q[1].y + q[3].y)
      changed = Trim(v + i * 4) || changed;
    if (v[i * 4].a == 0 && v[i * 4 + 1].a == 0 && v[i * 4 + 2].a == 0 && v[i * 4 + 3].a == 0)
      hidden_[i] = 1, ++lastCulled_;
  }

  // A plain quad over all the framebuffer that the quads before it show (a dimmer, a fade)
  // mixes its colour into what is under it by its alpha: those colours are mixed instead and
  // it is not drawn. Exact for plain opaque rectangles (backgrounds) and, for a black one, for
  // anything; a dark one (its share at most 16 of 255 in every channel) leaves out a textured
  // quad's share of its colour, a bright one is drawn.
  for (size_t d = 0; d < n; ++d) {
    const Vertex* q = v + d * 4;
    if (hidden_[d] || !Plain(q)) continue;
    bool same = true;
    for (int k = 1; k < 4; ++k)
      same = same && q[k].r == q[0].r && q[k].g == q[0].g && q[k].b == q[0].b && q[k].a == q[0].a;
    if (!same || q[0].a == 255) continue;
    const Box b = Bounds(q);
    // What it does not cover must not change: quads wholly outside it keep their colours,
    // and one reaching outside it may be mixed only where opaque rectangles drawn after it
    // and before the overlay (the bars beside a view) hide it.
    std::vector<Box> rest;
    Subtract({0.f, 0.f, fw, fh}, b, rest);
    mix_.assign(d, 0);
    bool foldable = true;
    for (size_t i = 0; i < d && foldable; ++i) {
      if (hidden_[i]) continue;
      const Box qb = Bounds(v + i * 4);
      if (!Overlap(qb, b)) continue;
      mix_[i] = 1;
      for (const Box& r : rest) {
        const Box part{std::max(r.x0, qb.x0), std::max(r.y0, qb.y0), std::min(r.x1, qb.x1),
                       std::min(r.y1, qb.y1)};
        if (part.x1 <= part.x0 || part.y1 <= part.y0) continue;
        bool under = false;
        for (size_t j = i + 1; j < d && !under; ++j) {
          const Vertex* o = v + j * 4;
          const Box ob = Bounds(o);
          under = ob.x0 <= part.x0 && ob.y0 <= part.y0 && ob.x1 >= part.x1 && ob.y1 >= part.y1 &&
                  SolidRect(o, ob) && Opaque(o);
        }
        foldable = foldable && under;
      }
    }
    // And the clear colour, where no quad is: black, which only black leaves as it is.
    constexpr unsigned kMissAtMost = 16u * 255u;
    const unsigned give = q[0].a, keep = 255u - give;
    const bool dark = q[0].r * give <= kMissAtMost && q[0].g * give <= kMissAtMost &&
                      q[0].b * give <= kMissAtMost;
    if (!foldable || !dark) continue;
    const unsigned cr = q[0].r * give, cg = q[0].g * give, cb = q[0].b * give;
    for (size_t i = 0; i < d; ++i) {
      if (!mix_[i]) continue;
      Vertex* x = v + i * 4;
      bool plainOpaque = Plain(x);
      for (int k = 0; k < 4; ++k) plainOpaque = plainOpaque && x[k].a == 255;
      for (int k = 0; k < 4; ++k) {
        x[k].r = static_cast<uint8_t>((x[k].r * keep + (plainOpaque ? cr : 0u) + 127u) / 255u);
        x[k].g = static_cast<uint8_t>((x[k].g * keep + (plainOpaque ? cg : 0u) + 127u) / 255u);
        x[k].b = static_cast<uint8_t>((x[k].b * keep + (plainOpaque ? cb : 0u) + 127u) / 255u);
      }
    }
    hidden_[d] = 1;
    ++lastCulled_;
    changed = true;
  }

  // Runs of opaque rectangles that tile one rectangle between them (a floor's tiles, a
  // sliced wall's pieces) cover it as one.
  boxes_.resize(n);
  solid_.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    boxes_[i] = Bounds(v + i * 4);
    solid_[i] = !hidden_[i] && SolidRect(v + i * 4, boxes_[i]) && Opaque(v + i * 4);
  }
  runCover_.assign(n, Box{0, 0, 0, 0});
  runHas_.assign(n, 0);
  for (size_t s = 0; s < n;) {
    if (!solid_[s]) {
      ++s;
      continue;
    }
    size_t e = s;
    while (e < n && solid_[e]) ++e;
    // The longest tail of the run that tiles its bounds: a background just before the tiles
    // it sits under is not part of them.
    if (e - s >= 2 && e - s <= kMaxRun) {
      Box u = boxes_[e - 1];
      double sum = Area(u);
      for (size_t j = e - 1; j-- > s;) {
        const Box& b = boxes_[j];
        bool apart = true;
        for (size_t k = j + 1; k < e && apart; ++k) apart = !Overlap(b, boxes_[k]);
        if (!apart) break;
        u = {std::min(u.x0, b.x0), std::min(u.y0, b.y0), std::max(u.x1, b.x1), std::max(u.y1, b.y1)};
        sum += Area(b);
        if (std::abs(sum - Area(u)) <= 1e-4 * Area(u)) runCover_[j] = u, runHas_[j] = 1;
      }
      // Only the widest is kept, and its tiles need no cover of their own.
      bool seen = false;
      for (size_t j = s; j < e; ++j) {
        if (runHas_[j] && seen) runHas_[j] = 0;
        seen = seen || runHas_[j];
        if (seen) solid_[j] = 2;
      }
    }
    s = e;
  }

  auto addCover = [&](const Box& b) {
    const float cw = std::min(b.x1, fw) - std::max(b.x0, 0.f);
    const float ch = std::min(b.y1, fh) - std::max(b.y0, 0.f);
    if (covers_.size() >= kMaxCovers || cw * ch < minCover) return;
    // A pixel is surely covered when its centre is inside: a pixel in from an inner edge is,
    // and at the framebuffer's own edges there is no pixel beyond.
    const Box k{b.x0 <= 0.f ? -kInf : b.x0 + 1.f, b.y0 <= 0.f ? -kInf : b.y0 + 1.f,
                b.x1 >= fw ? kInf : b.x1 - 1.f, b.y1 >= fh ? kInf : b.y1 - 1.f};
    covers_.push_back(k);
    // Cuts go by the biggest covers first, so a quad's few pieces leave out the most.
    const float area = cw * ch;
    auto at = std::find_if(bySize_.begin(), bySize_.end(),
                           [&](const std::pair<float, Box>& c) { return c.first < area; });
    bySize_.insert(at, {area, k});
  };

  // Back to front from the last quad: each quad is tested against the covers drawn after it,
  // and one cut round them keeps only what they leave showing.
  covers_.clear();
  bySize_.clear();
  cut_.assign(n, 0);
  std::vector<Box> now, next;
  pieceLists_.resize(n);
  for (size_t i = n; i-- > 0;) {
    if (hidden_[i]) continue;
    const Vertex* q = v + i * 4;
    const Box& b = boxes_[i];
    bool hide = b.x1 <= 0.f || b.y1 <= 0.f || b.x0 >= fw || b.y0 >= fh;
    for (size_t c = 0; !hide && c < covers_.size(); ++c) {
      const Box& k = covers_[c];
      hide = b.x0 >= k.x0 && b.y0 >= k.y0 && b.x1 <= k.x1 && b.y1 <= k.y1;
    }
    if (hide) {
      hidden_[i] = 1;
      ++lastCulled_;
    } else if (AxisRect(q, b)) {
      now.assign(1, b);
      bool touched = false;
      for (const auto& [area, k] : bySize_) {
        next.clear();
        bool overlaps = false;
        for (const Box& p : now) {
          overlaps = overlaps || Overlap(p, k);
          Subtract(p, k, next);
        }
        if (!overlaps || next.size() > kMaxPieces) continue;  // too many pieces: not cut by it
        touched = true;
        now.swap(next);
      }
      if (touched) {
        changed = true;
        cut_[i] = 1;
        pieceLists_[i] = now;
        if (now.empty()) hidden_[i] = 1, ++lastCulled_;
      }
    }
    if (solid_[i] == 1) addCover(b);
    if (runHas_[i]) addCover(runCover_[i]);
  }

  flags_.clear();
  if (!changed && lastCulled_ == 0) {
    for (size_t i = 0; i < n; ++i) flags_.push_back(solid_[i] || Opaque(v + i * 4));
    return list;
  }
  scratch.Clear();
  for (size_t i = 0; i < n; ++i) {
    if (hidden_[i]) continue;
    const Vertex* q = v + i * 4;
    const uint8_t opaque = solid_[i] || Opaque(q);
    if (cut_[i]) {
      for (const Box& p : pieceLists_[i]) AppendPiece(q, boxes_[i], p, scratch), flags_.push_back(opaque);
    } else {
      scratch.Append(q, 1);
      flags_.push_back(opaque);
    }
  }
  return scratch;
}

}  // namespace bs::gl
