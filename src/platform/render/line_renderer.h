#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace bs {

// A straight line through its points (two for the aiming laser). The component's enabled
// flag is its visibility.
class LineRenderer : public Component {
 public:
  std::vector<Vec3> positions{Vec3{}, Vec3{}};
  float width = 0.05f;
  Color color;
  int sortingOrder = 0;
  bool useWorldSpace = true;  // false: points are in the object's local space

  // Grows the point list when i is past its end; a negative index is ignored.
  void SetPosition(int i, Vec3 p);
  Vec3 GetPosition(int i) const;
  int PositionCount() const { return static_cast<int>(positions.size()); }
  // Point i in world space whatever useWorldSpace says, for drawing.
  Vec3 WorldPoint(int i) const;
};

}  // namespace bs
