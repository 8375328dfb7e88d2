#pragma once
#include "platform/math/vec.h"

namespace bs {

struct DebugLine {
  Vec3 from, to;
  Color color;
  double until = 0;  // shown while the game clock is below this, at least one frame
};

}  // namespace bs
