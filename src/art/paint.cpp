/*
 * Implements the colour arithmetic, the signed distances and the pixel blend behind Canvas.
 * Distances are negative inside a shape; the canvas templates turn them into coverage and end in
 * Over, which blends the pixel. Colours arrive straight and are stored premultiplied.
 */
#include "art/paint.h"

namespace bs::art {

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Color Shade(Color c, float k) {
  // Up to 1, k scales the channels; above 1 it moves them towards white by k - 1, so 1.35 goes 35%
  // of the way. Alpha is kept.
  if (k <= 1) return {c.r * k, c.g * k, c.b * k, c.a};
  float t = Clamp01(k - 1);
  return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

float SdCircle(P p, float r) { return Len(p) - r; }

float SdBox(P p, float halfW, float halfH, float radius) {
  float qx = std::fabs(p.x) - halfW + radius, qy = std::fabs(p.y) - halfH + radius;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  // The first term measures outside the box, the second inside. With half sizes 1 and 0.5 and no
  // radius, point (1.3, 0.9) gives offsets 0.3 and 0.4, so 0.5.
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SdCapsule(P p, P a, P b, float r) {
  P pa = p - a, ba = b - a;
  float len2 = Dot(ba, ba);
  // Equal end points leave no direction to project on, so the capsule becomes a circle round a.
  float h = len2 > 0 ? Clamp01(Dot(pa, ba) / len2) : 0.0f;
  return Len(pa - ba * h) - r;
}

float SdEllipse(P p, float rx, float ry) {
  // Scaled circle distance, corrected by the local stretch; exact on the axes
  // and well within a pixel elsewhere for the mild ellipses the art uses.
  float k0 = Len({p.x / rx, p.y / ry});
  float k1 = Len({p.x / (rx * rx), p.y / (ry * ry)});
  // Only the centre gives zero here, and the formula below would divide by it.
  if (k1 == 0) return -std::min(rx, ry);
  return k0 * (k0 - 1) / k1;
}

float SdPolygon(P p, const P* v, int n) {
  float d = Dot(p - v[0], p - v[0]);
  float s = 1;
  for (int i = 0, j = n - 1; i < n; j = i, ++i) {
    P e = v[j] - v[i], w = p - v[i];
    float h = Clamp01(Dot(w, e) / Dot(e, e));
    P b = w - e * h;
    d = std::min(d, Dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    // Each edge crossed by a ray from p flips the sign, so an odd number of crossings means
    // inside.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

float SdRing(P p, float r, float halfWidth) { return std::fabs(Len(p) - r) - halfWidth; }

Canvas::Canvas(int w, int h, float ppu, float pivotX, float pivotY)
    : w_(w),
      h_(h),
      ppu_(ppu),
      pivotX_(pivotX),
      pivotY_(pivotY),
      originX_(w * pivotX / ppu),
      originY_(h * pivotY / ppu),
      px_(static_cast<size_t>(w) * h * 4, 0.0f) {}

void Canvas::Over(int col, int row, Color c, float coverage) {
  float a = Clamp01(c.a * coverage);
  // Widening row before the multiplication keeps the index out of int arithmetic on large
  // canvases.
  float* d = &px_[(static_cast<size_t>(row) * w_ + col) * 4];
  float k = 1 - a;
  d[0] = c.r * a + d[0] * k;
  d[1] = c.g * a + d[1] * k;
  d[2] = c.b * a + d[2] * k;
  d[3] = a + d[3] * k;
}

}  // namespace bs::art
