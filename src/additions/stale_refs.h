#pragma once
#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

// The additions keep pointers into the level's frame across frames; a level may destroy what
// they point at (a menu whose DestruirObjeto ends it, say). Once the world has freed anything
// since the last look, each pointer is checked against what it still holds and dropped if gone.
class StaleRefs {
 public:
  // True when something was freed since the last call: then Drop the pointers kept.
  bool Changed(const bs::World& w) {
    if (seen_ == w.Removals()) return false;
    seen_ = w.Removals();
    return true;
  }
  template <class T>
  static void Drop(const bs::World& w, T*& p) {
    if (!p) return;
    if constexpr (std::is_base_of_v<bs::Component, T>) {
      const auto& all = w.components();
      if (std::find(all.begin(), all.end(), static_cast<bs::Component*>(p)) == all.end())
        p = nullptr;
    } else {
      const auto& all = w.objects();
      if (std::find(all.begin(), all.end(), p) == all.end()) p = nullptr;
    }
  }

 private:
  uint64_t seen_ = 0;
};
