#pragma once
#include "platform/core/component.h"
#include "platform/math/vec.h"
#include "platform/render/viewport.h"

namespace bs {

class World;

// Orthographic 2D camera looking down -z from its object's position. The view is always
// 16:9, letterboxed inside whatever screen it is shown on.
class Camera : public Component {
 public:
  float orthographicSize = 5.625f;  // half the view height in world units: 20 x 11.25 at 16:9
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.f};

  float HalfHeight() const { return orthographicSize; }
  float HalfWidth() const { return orthographicSize * kViewAspect; }

  // Screen pixels (origin bottom-left) to a world point at z 0. Points in the bars map
  // outside the view, continuing the same scale.
  Vec3 ScreenToWorldPoint(Vec2 screenPixels, int screenW, int screenH) const;
  // Uses the pointer's current screen size.
  Vec3 ScreenToWorldPoint(Vec2 screenPixels) const;
  // World to screen pixels; z of the result is the point's z.
  Vec3 WorldToScreenPoint(Vec3 world, int screenW, int screenH) const;
};

// The camera of the first active object tagged MainCamera, else the first active camera.
Camera* MainCamera(World& world);

}  // namespace bs
