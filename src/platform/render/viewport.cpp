/*
 * Fits the game's view into a screen: 1920x1200 gives a 1080-pixel-high view with 60-pixel bars
 * above and below.
 */
#include "platform/render/viewport.h"

namespace bs {

Rect LetterboxViewport(int screenW, int screenH) {
  if (screenW <= 0 || screenH <= 0) return {};
  const float w = static_cast<float>(screenW), h = static_cast<float>(screenH);
  if (w > h * kViewAspect) {
    const float vw = h * kViewAspect;
    return {(w - vw) * 0.5f, 0.f, vw, h};
  }
  const float vh = w / kViewAspect;
  return {0.f, (h - vh) * 0.5f, w, vh};
}

}  // namespace bs
