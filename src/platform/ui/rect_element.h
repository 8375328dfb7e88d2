#pragma once
#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace bs {

// A UI rectangle inside its parent's rectangle. Its position is the object's own
// localPosition (x, y, in reference units): the offset of the pivot from the anchors'
// reference point, so code that moves a UI object through localPosition moves the
// rectangle. The object's localScale scales it (and its children) about the pivot;
// rotation is not used by UI layout.
class RectElement : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};  // fractions of the parent's rectangle
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};  // fraction of this rectangle that localPosition places
  // Added to the span between the anchors; with both anchors at one point it is the size.
  Vec2 size{100.f, 100.f};
};

}  // namespace bs
