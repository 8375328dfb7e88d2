#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace bs {

// A sprite from the atlas drawn at its object's placement. The component's enabled flag is
// its visibility.
class SpriteRenderer : public Component {
 public:
  std::string sprite;  // atlas name; "" draws nothing
  Color color;         // multiplies the sprite's own colours
  int sortingOrder = 0;
  bool flipX = false;
  bool flipY = false;
  Vec2 size{0.f, 0.f};  // world size before the object's scale; 0,0 = the sprite's own size
};

}  // namespace bs
