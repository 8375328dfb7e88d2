// Level furniture: floor, walls, crates, bullets and the markers a level
// places over its actors.
#include <string>

#include "art/sprites_parts.h"

namespace bs::art {
namespace {

using namespace palette;

constexpr float kPx = 1.0f / kWorldPpu;

// Periodic value noise, so the floor tile wraps without a seam.
float TileNoise(int x, int y, int cell, int period) {
  auto lattice = [&](int i, int j) {
    uint32_t h = static_cast<uint32_t>((i % period + period) % period) * 73856093u ^
                 static_cast<uint32_t>((j % period + period) % period) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xffff) / 65535.0f;
  };
  int i = x / cell, j = y / cell;
  float fx = (x % cell + 0.5f) / cell, fy = (y % cell + 0.5f) / cell;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = lattice(i, j), b = lattice(i + 1, j), c = lattice(i, j + 1), d = lattice(i + 1, j + 1);
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

void Background(AtlasBuilder& out) {
  // Two units square with a grid line every unit; 128 pixels per unit keeps
  // the tile a power of two for renderers that want to repeat it alone.
  constexpr int kTile = 256, kCell = 128;
  Canvas c(kTile, kTile, 128);
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      float n = 0.7f * TileNoise(x, y, 64, kTile / 64) + 0.3f * TileNoise(x, y, 16, kTile / 16);
      c.Over(x, y, Shade(kSlate, 0.94f + 0.12f * n), 1);
      // Distance in pixels to the nearest grid line; lines sit on the tile's
      // edges and its middle so copies continue them.
      float gx = std::fabs(std::fmod(x + 0.5f + kCell / 2.0f, kCell) - kCell / 2.0f);
      float gy = std::fabs(std::fmod(y + 0.5f + kCell / 2.0f, kCell) - kCell / 2.0f);
      float line = Clamp01(1.5f - std::min(gx, gy));
      if (line > 0) c.Over(x, y, kGrid, line * 0.85f);
      // Quarter lines, fainter still.
      float qx = std::fabs(std::fmod(x + 0.5f + kCell / 8.0f, kCell / 4.0f) - kCell / 8.0f);
      float qy = std::fabs(std::fmod(y + 0.5f + kCell / 8.0f, kCell / 4.0f) - kCell / 8.0f);
      float faint = Clamp01(1.0f - std::min(qx, qy));
      if (faint > 0) c.Over(x, y, kGrid, faint * 0.3f);
    }
  out.Add("background", c, 0, Edge::kWrap);
}

void Wall(AtlasBuilder& out) {
  // Opaque to its edges so the stretched quad matches the collider; the soft
  // shadow is the separate `shadow` sprite drawn beneath.
  constexpr int kSide = 48;
  Canvas c(kSide, kSide, kWorldPpu);
  float half = kSide * 0.5f * kPx;
  c.Fill([&](P p) { return SdBox(p, half, half, 0); }, kWallEdge);
  auto face = [&](P p) { return SdBox(p, half - 3 * kPx, half - 3 * kPx, 2 * kPx); };
  c.FillWith(face,
             [&](P p) { return Mix(Shade(kWall, 0.93f), kWall, Clamp01(0.5f + p.y / half)); });
  // Bevel: a bright top-left rim and a darker bottom-right one.
  c.Fill(
      [&](P p) {
        return Meet(face(p), -SdBox(p - P{kPx, -kPx}, half - 4 * kPx, half - 4 * kPx, 2 * kPx));
      },
      Hex(0xf7f9fb));
  c.Fill(
      [&](P p) {
        return Meet(face(p), -SdBox(p - P{-kPx, kPx}, half - 4 * kPx, half - 4 * kPx, 2 * kPx));
      },
      Shade(kWall, 0.82f));
  out.Add("wall", c, 10);
}

void ShadowPad(AtlasBuilder& out) {
  constexpr int kSide = 64;
  Canvas c(kSide, kSide, kWorldPpu);
  float half = kSide * 0.5f * kPx;
  c.Shadow([&](P p) { return SdBox(p, half - 14 * kPx, half - 14 * kPx, 4 * kPx); }, {0, 0},
           12 * kPx, 0.5f);
  out.Add("shadow", c, 26);
}

void Crate(Canvas& c, int state) {
  constexpr float kHalf = 0.3f;
  auto box = [&](P p) { return SdBox(p, kHalf, kHalf, 0.05f); };
  if (state == 1) c.Glow(box, 0.09f, WithAlpha(Hex(0xfff3b0), 0.8f));
  c.Shadow(box, {0.04f, -0.06f}, 0.06f, 0.45f);
  c.Fill(box, state == 2 ? Shade(kCrate, 0.8f) : kCrate, kInk, 0.028f);
  if (state == 2) {
    // Opened and spent: a dark empty hold.
    c.Fill([&](P p) { return SdBox(p, kHalf - 0.07f, kHalf - 0.07f, 0.02f); }, Hex(0x2a2118));
    c.Fill(
        [&](P p) {
          return SdBox(p - P{0, 0.2f}, kHalf - 0.08f, 0.025f, 0.01f);
        },
        WithAlpha(kInk, 0.35f));
    return;
  }
  P lid = state == 1 ? P{0.03f, 0.05f} : P{0, 0};
  float turn = state == 1 ? 0.12f : 0.0f;
  auto L = [&](P p) { return Rot(p - lid, -turn); };
  auto top = [&](P p) { return SdBox(L(p), kHalf - 0.05f, kHalf - 0.05f, 0.03f); };
  c.Fill(top, state == 1 ? Shade(kCrate, 1.25f) : Shade(kCrate, 1.1f), kCrateDark, 0.015f);
  for (float y : {-0.13f, 0.13f})
    c.Fill([&](P p) { return Meet(top(p), std::fabs(L(p).y - y) - 0.006f); }, kCrateDark);
  // A yellow band with three rounds, the ammo sign.
  c.Fill([&](P p) { return Meet(top(p), std::fabs(L(p).y) - 0.075f); }, kYellow);
  for (float x : {-0.1f, 0.0f, 0.1f}) {
    c.Fill([&](P p) { return SdCapsule(L(p), {x, -0.04f}, {x, 0.03f}, 0.022f); }, kGoldDark);
    c.Fill([&](P p) { return SdCircle(L(p) - P{x, 0.04f}, 0.02f); }, Hex(0xc0612b));
  }
}

void Crates(AtlasBuilder& out) {
  const char* names[] = {"ammo_box", "ammo_box_hit1", "ammo_box_hit2"};
  for (int s = 0; s < 3; ++s) {
    Canvas c(80, 80, kWorldPpu);
    Crate(c, s);
    out.Add(names[s], c);
  }
}

// A round with a short fading trail, pointing +y; the pivot is the round.
void Bullet(AtlasBuilder& out, const std::string& name, Color colour) {
  constexpr int kW = 26, kH = 66;
  constexpr float kHead = 0.12f;  // units from the top edge to the round's centre
  Canvas c(kW, kH, kWorldPpu, 0.5f, 1 - kHead * kWorldPpu / kH);
  float tail = -(kH * kPx - kHead - 0.03f);
  P trail[] = {{-0.05f, 0}, {0.05f, 0}, {0.008f, tail}, {-0.008f, tail}};
  c.FillWith([&](P p) { return SdPolygon(p, trail, 4); },
             [&](P p) { return WithAlpha(colour, 0.85f * Clamp01(1 - p.y / tail)); });
  auto round = [](P p) { return SdCapsule(p, {0, -0.025f}, {0, 0.025f}, 0.055f); };
  c.Glow(round, 0.07f, WithAlpha(colour, 0.55f));
  c.Fill(round, colour, Shade(colour, 0.55f), 0.012f);
  c.Fill([](P p) { return SdCapsule(p, {0, -0.012f}, {0, 0.025f}, 0.024f); }, Hex(0xfffdf0));
  out.Add(name, c);
}

void Markers(AtlasBuilder& out) {
  {
    Canvas c(56, 56, kWorldPpu);
    auto cross = [](P p) {
      float d = 0.2f;
      return Union(SdCapsule(p, {-d, -d}, {d, d}, 0.05f), SdCapsule(p, {-d, d}, {d, -d}, 0.05f));
    };
    c.Shadow(cross, {0.02f, -0.03f}, 0.03f, 0.45f);
    c.Fill(cross, Hex(0xf8fafc), kInk, 0.025f);
    out.Add("marker_cross", c);
  }
  {
    Canvas c(40, 40, kWorldPpu);
    Color cyan = Hex(0x7fe3f0);
    c.Fill([](P p) { return SdRing(p, 0.14f, 0.025f); }, WithAlpha(cyan, 0.8f));
    c.Fill([](P p) { return SdCircle(p, 0.045f); }, WithAlpha(cyan, 0.9f));
    out.Add("waypoint", c);
  }
  {
    Canvas c(96, 96, kWorldPpu);
    float half = 0.5f - 2 * kPx;
    auto pad = [&](P p) { return SdBox(p, half, half, 0.16f); };
    c.Fill(pad, WithAlpha(kTeal, 0.16f));
    c.Fill([&](P p) { return std::fabs(pad(p) + 0.03f) - 0.018f; }, WithAlpha(kTeal, 0.7f));
    out.Add("zone", c, 28);
  }
}

void Obstacle(AtlasBuilder& out) {
  constexpr int kW = 144, kH = 40;
  Canvas c(kW, kH, kWorldPpu);
  float hw = kW * 0.5f * kPx - 3 * kPx, hh = kH * 0.5f * kPx - 3 * kPx;
  auto bar = [&](P p) { return SdBox(p, hw, hh, hh * 0.7f); };
  Color steel = Hex(0xa7b6c6);
  c.FillWith([&](P p) { return bar(p) - 0.025f; }, [](P) { return kInk; });
  c.FillWith(bar, [&](P p) { return Mix(Shade(steel, 0.75f), steel, Clamp01(0.5f + p.y / hh)); });
  c.Fill(
      [&](P p) {
        return SdBox(p - P{0, hh * 0.35f}, hw - 0.08f, hh * 0.18f, hh * 0.15f);
      },
      WithAlpha(Hex(0xeef3f8), 0.7f));
  out.Add("obstacle", c, 16);
}

void Laser(AtlasBuilder& out) {
  // Cross-section of the aiming beam, stretched along x: a hot white core in red, inside a dark
  // edge so that it reads on pale walls and dark floors alike.
  constexpr int kW = 8, kH = 16;
  Canvas c(kW, kH, kWorldPpu);
  c.Fill([](P p) { return std::fabs(p.y) - 0.062f; }, WithAlpha(Hex(0x1a0404), 0.9f));
  c.Fill([](P p) { return std::fabs(p.y) - 0.045f; }, Hex(0xff3a2a));
  c.Fill([](P p) { return std::fabs(p.y) - 0.024f; }, Hex(0xfff2dc));
  out.Add("laser", c, 0, Edge::kWrap);
}

void White(AtlasBuilder& out) {
  Canvas c(8, 8, kWorldPpu);
  c.Fill([](P) { return -1.0f; }, Hex(0xffffff));
  out.Add("white", c);
}

}  // namespace

void PaintWorld(AtlasBuilder& out) {
  Background(out);
  Wall(out);
  ShadowPad(out);
  Crates(out);
  Bullet(out, "bullet_player", kYellow);
  Bullet(out, "bullet_enemy", kOrange);
  Markers(out);
  Obstacle(out);
  Laser(out);
  White(out);
}

}  // namespace bs::art
