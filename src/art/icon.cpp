#include "art/icon.h"

#include <algorithm>
#include <cmath>

namespace bs::art {

namespace {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

// Bilinear sample of a region at (u, v) in [0, 1] of its own size, v down.
Rgba Sample(const Atlas& atlas, const AtlasRegion& r, float u, float v) {
  float x = u * r.w - 0.5f, y = v * r.h - 0.5f;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  auto texel = [&](int px, int py) {
    // The atlas keeps padding around each sprite, so one texel beyond still belongs to it.
    px = std::clamp(px, -1, r.w);
    py = std::clamp(py, -1, r.h);
    const uint8_t* p = &atlas.rgba[(static_cast<size_t>(r.y + py) * atlas.width + r.x + px) * 4];
    const float a = p[3] / 255.0f;
    return Rgba{p[0] / 255.0f * a, p[1] / 255.0f * a, p[2] / 255.0f * a, a};  // premultiplied
  };
  const Rgba t[4] = {texel(x0, y0), texel(x0 + 1, y0), texel(x0, y0 + 1), texel(x0 + 1, y0 + 1)};
  const float w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  Rgba out;
  for (int i = 0; i < 4; ++i) {
    out.r += t[i].r * w[i];
    out.g += t[i].g * w[i];
    out.b += t[i].b * w[i];
    out.a += t[i].a * w[i];
  }
  return out;
}

}  // namespace

std::vector<uint8_t> DrawIcon(const Atlas& atlas, int size) {
  std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4, 255);
  const AtlasRegion* gunman = atlas.Find("player_aim");
  for (int row = 0; row < size; ++row)
    for (int col = 0; col < size; ++col) {
      const float u = (col + 0.5f) / size, v = (row + 0.5f) / size;
      // The floor's slate, plain, so the icon stays a small file.
      Rgba c{0.1f, 0.118f, 0.153f, 1};
      if (gunman) {
        // The gunman fills most of the icon, aiming up and to the right.
        const float s = 1.3f, cx = u - 0.5f, cy = v - 0.5f;
        const float a = -0.6f, rx = std::cos(a) * cx - std::sin(a) * cy,
                    ry = std::sin(a) * cx + std::cos(a) * cy;
        const float gu = rx / s + 0.5f, gv = ry / s + 0.5f;
        if (gu >= 0 && gu <= 1 && gv >= 0 && gv <= 1) {
          const Rgba g = Sample(atlas, *gunman, gu, gv);
          c = {g.r + c.r * (1 - g.a), g.g + c.g * (1 - g.a), g.b + c.b * (1 - g.a), 1};
        }
      }
      uint8_t* p = &out[(static_cast<size_t>(row) * size + col) * 4];
      p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
      p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
      p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
      p[3] = 255;
    }
  return out;
}

}  // namespace bs::art
