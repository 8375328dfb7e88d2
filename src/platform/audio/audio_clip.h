#pragma once
#include <string>

namespace bs {

// A sound known by name. The headless host only needs its length; window hosts attach samples.
struct AudioClip {
  std::string name;
  float length = 0.f;  // seconds
};

}  // namespace bs
