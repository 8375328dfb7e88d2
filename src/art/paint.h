// Signed-distance painting on a small float canvas. Shapes are functions
// from a point (in world units, y up, origin at the sprite's pivot) to a
// signed distance (negative inside); the canvas turns distances into
// anti-aliased coverage, so every edge is smooth at the sprite's own scale.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace bs::art {

struct P {
  float x = 0, y = 0;
};
inline P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
inline P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
inline P operator*(P a, float s) { return {a.x * s, a.y * s}; }
inline float Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
inline float Len(P a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline P Rot(P p, float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

// Straight (not premultiplied) colour.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
};
constexpr Color Hex(uint32_t rgb, float a = 1.0f) {
  return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, a};
}
Color Mix(Color a, Color b, float t);
Color Shade(Color c, float k);  // k < 1 darkens, > 1 lightens towards white
Color WithAlpha(Color c, float a);

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Smooth(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// Distance functions.
float SdCircle(P p, float r);
float SdBox(P p, float halfW, float halfH, float radius = 0);
float SdCapsule(P p, P a, P b, float r);
float SdEllipse(P p, float rx, float ry);  // close enough for art, exact on axes
float SdPolygon(P p, const P* pts, int n);
float SdRing(P p, float r, float halfWidth);
inline float Union(float a, float b) { return std::min(a, b); }
inline float Cut(float a, float b) { return std::max(a, -b); }
inline float Meet(float a, float b) { return std::max(a, b); }

class Canvas {
 public:
  // A canvas of w x h pixels at ppu pixels per unit; the pivot is a fraction
  // of the size, measured from the bottom-left corner.
  Canvas(int w, int h, float ppu, float pivotX = 0.5f, float pivotY = 0.5f);

  int Width() const { return w_; }
  int Height() const { return h_; }
  float Ppu() const { return ppu_; }
  float PivotX() const { return pivotX_; }
  float PivotY() const { return pivotY_; }
  // Half a pixel in units: the width of an anti-aliased edge.
  float Pixel() const { return 1.0f / ppu_; }

  // Point at the centre of pixel (col, row); row 0 is the top of the image.
  P At(int col, int row) const {
    return {(col + 0.5f) / ppu_ - originX_, (h_ - row - 0.5f) / ppu_ - originY_};
  }

  template <class Sd, class Paint>
  void FillWith(Sd sd, Paint paint) {
    ForNear(sd, 0.5f / ppu_, [&](int col, int row, P p) {
      float cov = Clamp01(0.5f - sd(p) * ppu_);
      if (cov > 0) Over(col, row, paint(p), cov);
    });
  }
  template <class Sd>
  void Fill(Sd sd, Color c) {
    FillWith(sd, [c](P) { return c; });
  }
  // Filled shape with an outline drawn outside its edge.
  template <class Sd>
  void Fill(Sd sd, Color c, Color outline, float outlineWidth) {
    Fill([&](P p) { return sd(p) - outlineWidth; }, outline);
    Fill(sd, c);
  }
  // Soft shadow: the shape's silhouette moved by `offset`, blurred over
  // `softness` units on either side of its edge.
  template <class Sd>
  void Shadow(Sd sd, P offset, float softness, float opacity, Color c = {0, 0, 0, 1}) {
    auto moved = [&](P p) { return sd(p - offset); };
    ForNear(moved, softness, [&](int col, int row, P p) {
      float cov = opacity * (1 - Smooth(-softness, softness, moved(p)));
      if (cov > 0) Over(col, row, c, cov);
    });
  }
  // Glow: colour fading out from the shape's edge over `reach` units.
  template <class Sd>
  void Glow(Sd sd, float reach, Color c) {
    ForNear(sd, reach, [&](int col, int row, P p) {
      float t = 1 - Clamp01(std::max(sd(p), 0.0f) / reach);
      if (t > 0) Over(col, row, c, t * t);
    });
  }

  // Composite a colour over pixel (col, row) with extra coverage.
  void Over(int col, int row, Color c, float coverage);

  // Premultiplied RGBA floats, row 0 at the top.
  const std::vector<float>& Pixels() const { return px_; }

 private:
  // Visits the pixels that may lie within `reach` of the shape. Blocks whose
  // centre is clearly farther are skipped; distances are treated as only
  // roughly exact, hence the generous margin.
  template <class Sd, class Visit>
  void ForNear(Sd sd, float reach, Visit visit) {
    constexpr int kBlock = 8;
    const float skip = reach + 1.5f * 0.7072f * kBlock / ppu_;
    for (int by = 0; by < h_; by += kBlock)
      for (int bx = 0; bx < w_; bx += kBlock) {
        int ex = std::min(bx + kBlock, w_), ey = std::min(by + kBlock, h_);
        P centre = {(bx + ex) * 0.5f / ppu_ - originX_, (h_ - (by + ey) * 0.5f) / ppu_ - originY_};
        if (sd(centre) > skip) continue;
        for (int row = by; row < ey; ++row)
          for (int col = bx; col < ex; ++col) visit(col, row, At(col, row));
      }
  }

  int w_, h_;
  float ppu_, pivotX_, pivotY_, originX_, originY_;
  std::vector<float> px_;
};

// Small deterministic generator for hand-placed "random" details.
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed ? seed : 0x9e3779b9u) {}
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  float Uniform() { return (Next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
  float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

 private:
  uint32_t s_;
};

}  // namespace bs::art
