#pragma once
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/viewport.h"

namespace bs {

class Object;
class RectElement;
class World;

// Screen pixels (origin bottom-left) of a UI rectangle, through its ancestors and the root
// canvas's scale. An object under a canvas without a RectElement fills its parent.
// Both hit testing and the window renderer use this.
Rect ComputeScreenRect(const RectElement& element, int screenW, int screenH);
Rect ComputeScreenRect(const Object& object, int screenW, int screenH);

// Active UI objects in draw order: root canvases by sortingOrder (ties in creation order),
// each tree depth first with parents before children, so later entries are on top.
std::vector<Object*> UiDrawOrder(const World& world);

// The topmost object under the point that takes the pointer: a visible Image with
// raycastTarget, or a live Button or Slider. Null when there is none.
Object* UiRaycast(const World& world, Vec2 screenPos, int screenW, int screenH);

// Pixels per reference unit at `o`: its root canvas's scale and every scale below it.
float UiPixelScale(const Object& o, int screenW, int screenH);

}  // namespace bs
