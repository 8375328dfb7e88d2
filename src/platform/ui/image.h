#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace bs {

// A sprite filling its object's UI rectangle. The component's enabled flag is its
// visibility; an invisible image neither draws nor takes the pointer.
class Image : public Component {
 public:
  std::string sprite;  // "" draws a plain rectangle in `color`
  Color color;
  bool raycastTarget = true;  // takes the pointer, so it shields what lies beneath
  bool preserveAspect = false;
};

}  // namespace bs
