#pragma once
#include "platform/core/component.h"
#include "platform/math/vec.h"
#include "platform/render/viewport.h"

namespace bs {

class Object;

// Root of a UI tree. Layout is in reference units (1920 x 1080); the scale factor maps them
// to pixels of the canvas area.
class Canvas : public Component {
 public:
  Vec2 referenceResolution{1920.f, 1080.f};
  // 0 = scale by width, 1 = by height; in between blends the two (logarithmically).
  float matchWidthOrHeight = 1.f;
  int sortingOrder = 0;  // canvases draw (and take the pointer) from low to high
  // The 16:9 area the camera shows, so the UI and the world share their bars; false = the
  // whole screen.
  bool letterbox = true;

  Rect ScreenArea(int screenW, int screenH) const;
  float ScaleFactor(int screenW, int screenH) const;
};

// The outermost canvas at or above `o`, or null when it is not under a canvas.
Canvas* RootCanvas(const Object& o);

}  // namespace bs
