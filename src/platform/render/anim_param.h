#pragma once
#include <cstddef>

namespace bs {

class Animator;

// Where a caller that sets one animator parameter every step found it last: the name is looked
// up once per animator. A copy (of a copied component, say) finds it again.
struct AnimParamHandle {
  const Animator* owner = nullptr;
  size_t index = 0;
};

}  // namespace bs
