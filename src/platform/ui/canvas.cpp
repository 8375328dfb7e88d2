/*
 * Computes the pixel area a canvas covers and its scale from reference units to pixels, and finds
 * the outermost canvas above an object.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/core/object.h"

namespace bs {

Rect Canvas::ScreenArea(int screenW, int screenH) const {
  if (letterbox) return LetterboxViewport(screenW, screenH);
  return {0.f, 0.f, static_cast<float>(screenW), static_cast<float>(screenH)};
}

float Canvas::ScaleFactor(int screenW, int screenH) const {
  const Rect area = ScreenArea(screenW, screenH);
  // An empty area or reference gives 1, so layout can divide by the factor and log2 below gets
  // positive input.
  if (area.w <= 0.f || area.h <= 0.f || referenceResolution.x <= 0.f ||
      referenceResolution.y <= 0.f)
    return 1.f;
  const float byWidth = area.w / referenceResolution.x;
  const float byHeight = area.h / referenceResolution.y;
  if (matchWidthOrHeight <= 0.f) return byWidth;
  if (matchWidthOrHeight >= 1.f) return byHeight;
  // Blending the logarithms keeps a 2x wider and a 2x taller screen symmetric.
  const float lw = std::log2(byWidth), lh = std::log2(byHeight);
  // Ratios 2 and 0.5 at match 0.5 have logs 1 and -1, which blend to 0 and give 1; a plain mean
  // would give 1.25.
  return std::exp2(lw + (lh - lw) * matchWidthOrHeight);
}

Canvas* RootCanvas(const Object& o) {
  Canvas* found = nullptr;
  for (const Object* p = &o; p; p = p->parent())
    if (Canvas* c = p->GetComponent<Canvas>()) found = c;
  return found;
}

}  // namespace bs
