// The chapters' looks: each chapter of ten levels has a floor tile and a wall panel of its
// own (`floor1`..`floor8`, `wall1`..`wall8`), so a player knows where he is at a glance.
// Floors are one unit square at 128 pixels a unit and wrap, which keeps all eight within the
// atlas the one `background` would fill four times over; walls are 9-slices like `wall`, with
// the accent line inside the fixed rim so that stretching never thickens it.
#include <cmath>
#include <cstdio>

#include "art/sprites_parts.h"

namespace bs::art {
namespace {

constexpr int kTile = 128;
constexpr int kWallSide = 48;
constexpr int kWallBorder = 10;
constexpr float kPx = 1.0f / kWorldPpu;

enum class Floor { kGrid, kConcrete, kPavers, kTreadPlate, kSteelPlates, kFlagstones, kLabTiles,
                   kInlay };
enum class Rim { kPlain, kPlanks, kBrick, kStencil, kRivets, kStone, kGlass, kGilt };

struct Look {
  Floor floor;
  Color ground, line, accent;
  Rim rim;
  Color wall, wallEdge;
};

// Per chapter; the accent is the one colour a chapter adds to both floor and walls. Floors
// stay dark or muted so that the teal gunman, the red enemies, the yellow rounds and the red
// laser read over every one of them.
const Look kLooks[8] = {
    // 1 the range: slate, a grid every unit, teal.
    {Floor::kGrid, Hex(0x1d2631), Hex(0x33475a), Hex(0x2ad4be), Rim::kPlain, Hex(0xdde3ea),
     Hex(0x7d8a9a)},
    // 2 the warehouse: bare concrete, safety orange, timber walls.
    {Floor::kConcrete, Hex(0x4a4844), Hex(0x2f2d2a), Hex(0xff8a1f), Rim::kPlanks, Hex(0xc59a62),
     Hex(0x6a4a26)},
    // 3 the street at night: blue pavers, red, concrete walls.
    {Floor::kPavers, Hex(0x1f2433), Hex(0x11141c), Hex(0xff4a5a), Rim::kBrick, Hex(0xa9aeb8),
     Hex(0x4e5360)},
    // 4 the depot: olive tread plate, ammunition yellow, khaki walls.
    {Floor::kTreadPlate, Hex(0x3a4030), Hex(0x262a1f), Hex(0xffd23a), Rim::kStencil,
     Hex(0xb7ad83), Hex(0x5f5a3c)},
    // 5 the works: steel plates, rivets, hazard yellow.
    {Floor::kSteelPlates, Hex(0x39414b), Hex(0x22282f), Hex(0xf5c400), Rim::kRivets,
     Hex(0x8fa2b5), Hex(0x3c4652)},
    // 6 the courtyard: grey flagstones, moss, stone walls.
    {Floor::kFlagstones, Hex(0x454a45), Hex(0x2a3a26), Hex(0x8ed65a), Rim::kStone, Hex(0xcfc8b8),
     Hex(0x6e6858)},
    // 7 the laboratory: pale tiles, cyan, glass walls.
    {Floor::kLabTiles, Hex(0x5d6b78), Hex(0x3d4852), Hex(0x3fe0ff), Rim::kGlass, Hex(0xc9ecf5),
     Hex(0x4f7e8c)},
    // 8 the vault: deep violet with gold inlay, gilt walls.
    {Floor::kInlay, Hex(0x2a1e38), Hex(0x1a1224), Hex(0xf2c14e), Rim::kGilt, Hex(0xe7c66a),
     Hex(0x7a5a1c)},
};

uint32_t Hash(int i, int j, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u ^
               seed * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}
float Hash01(int i, int j, uint32_t seed) { return (Hash(i, j, seed) & 0xffff) / 65535.0f; }

// Value noise of period one tile over `cells` cells; u, v in [0, 1).
float Noise(float u, float v, int cells, uint32_t seed) {
  float x = u * cells, y = v * cells;
  int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
  float fx = x - i, fy = y - j;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  auto at = [&](int a, int b) { return Hash01((a % cells + cells) % cells, (b % cells + cells) % cells, seed); };
  float a = at(i, j), b = at(i + 1, j), c = at(i, j + 1), d = at(i + 1, j + 1);
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// Distance in tile units from t to the nearest multiple of `period` (lines that wrap).
float LineDist(float t, float period) {
  float m = std::fmod(t + period * 0.5f, period);
  if (m < 0) m += period;
  return std::fabs(m - period * 0.5f);
}

// Coverage of a line `halfWidth` pixels wide at distance d (tile units).
float LineCov(float d, float halfWidthPx) { return Clamp01(halfWidthPx + 0.5f - d * kTile); }

Color FloorAt(const Look& k, float u, float v) {
  const float n = Noise(u, v, 2, 1) * 0.6f + Noise(u, v, 8, 2) * 0.4f;
  Color c = Shade(k.ground, 0.96f + 0.08f * n);
  switch (k.floor) {
    case Floor::kGrid: {
      float d = std::min(LineDist(u, 1), LineDist(v, 1));
      c = Mix(c, k.line, LineCov(d, 1.2f));
      float q = std::min(LineDist(u, 0.25f), LineDist(v, 0.25f));
      c = Mix(c, k.line, 0.3f * LineCov(q, 0.4f));
      // A small accent tick where the unit lines cross.
      float cross = std::max(LineDist(u, 1), LineDist(v, 1));
      if (d * kTile < 1.2f && cross < 0.05f) c = Mix(c, k.accent, 0.55f);
      break;
    }
    case Floor::kConcrete: {
      // Saw-cut joints every unit, aggregate speckles and a faint worn accent line.
      float d = std::min(LineDist(u, 1), LineDist(v, 1));
      c = Mix(c, k.line, 0.8f * LineCov(d, 1.2f));
      int si = static_cast<int>(u * 32), sj = static_cast<int>(v * 32);
      float s = Hash01(si, sj, 7);
      if (s > 0.9f) c = Shade(c, s > 0.95f ? 1.1f : 0.9f);
      if (LineDist(v - 0.5f, 1) * kTile < 1.5f && Noise(u, v, 8, 9) > 0.45f)
        c = Mix(c, k.accent, 0.22f);
      break;
    }
    case Floor::kPavers: {
      // Two courses of bricks a unit, the upper one offset by a quarter.
      int row = v < 0.5f ? 0 : 1;
      float off = row ? 0.25f : 0.0f;
      float bu = u + off;
      int col = static_cast<int>(std::floor(bu * 2)) % 2;
      float shade = 0.88f + 0.24f * Hash01(col, row, 3);
      c = Shade(c, shade);
      float d = std::min(LineDist(bu, 0.5f), LineDist(v, 0.5f));
      c = Mix(c, k.line, LineCov(d, 1.6f));
      // Wet-street glints of the accent on a few stones.
      if (LineDist(v - 0.25f, 1) * kTile < 0.8f) c = Mix(c, k.accent, 0.18f);
      break;
    }
    case Floor::kTreadPlate: {
      // Raised lenses in alternating directions, four by four.
      float cu = u * 4, cv = v * 4;
      int i = static_cast<int>(std::floor(cu)), j = static_cast<int>(std::floor(cv));
      float fx = cu - i - 0.5f, fy = cv - j - 0.5f;
      if ((i + j) % 2) std::swap(fx, fy);
      float a = 0.7071f;
      float x = (fx + fy) * a, y = (fy - fx) * a;
      float lens = std::sqrt((x / 0.32f) * (x / 0.32f) + (y / 0.07f) * (y / 0.07f));
      if (lens < 1) c = Mix(Shade(k.ground, 1.35f), Shade(k.ground, 0.75f), Clamp01(0.5f - y * 5));
      float d = std::min(LineDist(u, 1), LineDist(v, 1));
      c = Mix(c, k.line, 0.9f * LineCov(d, 1.0f));
      if (LineDist(u, 1) * kTile < 3.5f && LineDist(v, 1) < 0.08f) c = Mix(c, k.accent, 0.6f);
      break;
    }
    case Floor::kSteelPlates: {
      // One plate a unit: brushed grain, a bevelled seam and four rivets.
      c = Shade(c, 0.96f + 0.08f * Noise(u * 0.1f, v, 32, 13));
      float du = LineDist(u, 1), dv = LineDist(v, 1);
      float d = std::min(du, dv);
      c = Mix(c, k.line, LineCov(d, 1.3f));
      if (d * kTile > 1.3f && d * kTile < 3.0f) c = Shade(c, (u < 0.5f || v > 0.5f) ? 1.15f : 0.85f);
      for (float ru : {0.1f, 0.9f})
        for (float rv : {0.1f, 0.9f}) {
          float r = std::hypot(u - ru, v - rv) * kTile;
          if (r < 5.f) c = Mix(Shade(k.ground, 1.45f), Shade(k.ground, 0.7f), Clamp01((v - rv) * -40 + 0.5f));
          if (r >= 5.f && r < 6.2f) c = Shade(c, 0.7f);
        }
      if (LineDist(u - 0.5f, 1) * kTile < 1.2f && LineDist(v, 1) < 0.06f) c = Mix(c, k.accent, 0.7f);
      break;
    }
    case Floor::kFlagstones: {
      // Four stones a unit with moss in the joints.
      int i = u < 0.5f ? 0 : 1, j = v < 0.5f ? 0 : 1;
      c = Shade(c, 0.85f + 0.3f * Hash01(i, j, 17));
      float d = std::min(LineDist(u, 0.5f), LineDist(v, 0.5f)) * kTile;
      float wobble = 1.2f * Noise(u, v, 16, 19);
      if (d < 2.4f + wobble) c = Mix(k.line, k.accent, 0.25f * Noise(u, v, 32, 23));
      else if (d < 3.6f + wobble) c = Shade(c, 0.8f);
      break;
    }
    case Floor::kLabTiles: {
      // Glossy square tiles, four a unit, thin grout, a cyan guide line every unit.
      float fu = std::fmod(u * 2, 1.0f), fv = std::fmod(v * 2, 1.0f);
      c = Shade(c, 0.95f + 0.12f * (1 - fv) * (1 - fu));
      float d = std::min(LineDist(u, 0.5f), LineDist(v, 0.5f));
      c = Mix(c, k.line, LineCov(d, 0.8f));
      if (LineDist(v, 1) * kTile < 0.8f) c = Mix(c, k.accent, 0.5f);
      break;
    }
    case Floor::kInlay: {
      // Diagonal gold inlay: a lattice of diamonds, two a unit.
      float a = LineDist(u + v, 1), b = LineDist(u - v, 1);
      float d = std::min(a, b) * 0.7071f;
      c = Mix(c, k.accent, 0.55f * LineCov(d, 1.0f));
      float dot = std::hypot(LineDist(u, 1), LineDist(v - 0.5f, 1)) * kTile;
      if (dot < 4) c = Mix(c, k.accent, 0.7f * Clamp01(4 - dot));
      float dot2 = std::hypot(LineDist(u - 0.5f, 1), LineDist(v, 1)) * kTile;
      if (dot2 < 4) c = Mix(c, k.accent, 0.7f * Clamp01(4 - dot2));
      break;
    }
  }
  return c;
}

void FloorTile(AtlasBuilder& out, int chapter, const Look& k) {
  Canvas c(kTile, kTile, kTile);
  for (int row = 0; row < kTile; ++row)
    for (int col = 0; col < kTile; ++col) {
      float u = (col + 0.5f) / kTile, v = 1 - (row + 0.5f) / kTile;
      c.Over(col, row, FloorAt(k, u, v), 1);
    }
  char name[16];
  std::snprintf(name, sizeof name, "floor%d", chapter);
  out.Add(name, c, 0, Edge::kWrap);
}

void WallPanel(AtlasBuilder& out, int chapter, const Look& k) {
  Canvas c(kWallSide, kWallSide, kWorldPpu);
  const float half = kWallSide * 0.5f * kPx;
  auto box = [&](float inset, float radius) {
    return [=](P p) { return SdBox(p, half - inset * kPx, half - inset * kPx, radius * kPx); };
  };
  c.Fill(box(0, 0), k.wallEdge);
  auto face = box(2, 1.5f);
  c.FillWith(face, [&](P p) {
    Color base = Mix(Shade(k.wall, 0.9f), k.wall, Clamp01(0.5f + p.y / half));
    switch (k.rim) {
      case Rim::kPlanks:  // grain running across the panel
        return Shade(base, 0.97f + 0.05f * std::sin(p.y * 120.f));
      case Rim::kStone:
        return Shade(base, 0.93f + 0.12f * Noise(p.x / (2 * half) + 0.5f, p.y / (2 * half) + 0.5f, 6, 29));
      case Rim::kGlass:
        return Mix(base, Hex(0xffffff), 0.25f * Clamp01(0.5f + (p.y - p.x) / half));
      default:
        return base;
    }
  });
  // Bevel: light on the top-left rim, dark on the bottom-right.
  auto inner = box(4, 1.5f);
  c.Fill([&](P p) { return Meet(face(p), -inner(p - P{kPx, -kPx})); }, Shade(k.wall, 1.35f));
  c.Fill([&](P p) { return Meet(face(p), -inner(p - P{-kPx, kPx})); }, Shade(k.wall, 0.75f));
  // The accent line, inside the 10-pixel rim so it keeps its width however the panel stretches.
  auto accent = [&](P p) { return std::fabs(SdBox(p, half - 6.5f * kPx, half - 6.5f * kPx, kPx)) - 0.75f * kPx; };
  switch (k.rim) {
    case Rim::kRivets:
      c.Fill(accent, WithAlpha(k.accent, 0.9f));
      for (float sx : {-1.f, 1.f})
        for (float sy : {-1.f, 1.f}) {
          P at{sx * (half - 5 * kPx), sy * (half - 5 * kPx)};
          c.Fill([&](P p) { return SdCircle(p - at, 2.6f * kPx); }, Shade(k.wallEdge, 0.8f));
          c.Fill([&](P p) { return SdCircle(p - at - P{-0.6f * kPx, 0.6f * kPx}, 1.3f * kPx); },
                 Shade(k.wall, 1.3f));
        }
      break;
    case Rim::kStencil:  // a double line, like painted depot markings
      c.Fill(accent, k.accent);
      c.Fill([&](P p) { return std::fabs(SdBox(p, half - 8.5f * kPx, half - 8.5f * kPx, kPx)) - 0.4f * kPx; },
             WithAlpha(k.accent, 0.6f));
      break;
    case Rim::kGilt:
      c.Fill(accent, Shade(k.accent, 0.6f));
      c.Fill([&](P p) { return std::fabs(SdBox(p, half - 6.5f * kPx, half - 6.5f * kPx, kPx)) - 0.35f * kPx; },
             Hex(0xfff2c0));
      break;
    case Rim::kBrick:
      c.Fill(accent, WithAlpha(k.accent, 0.85f));
      break;
    default:
      c.Fill(accent, WithAlpha(k.accent, 0.8f));
      break;
  }
  char name[16];
  std::snprintf(name, sizeof name, "wall%d", chapter);
  out.Add(name, c, kWallBorder);
}

}  // namespace

void PaintChapters(AtlasBuilder& out) {
  for (int i = 0; i < 8; ++i) {
    FloorTile(out, i + 1, kLooks[i]);
    WallPanel(out, i + 1, kLooks[i]);
  }
}

}  // namespace bs::art
