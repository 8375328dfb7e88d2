#pragma once

#include <cstdint>

namespace bs {

// The one seeded generator of a run. xoshiro256** seeded through splitmix64,
// with our own range mapping: the standard distributions differ between
// libstdc++ and libc++, and a seed must replay the same game in both builds.
class Random {
 public:
  explicit Random(uint64_t seed);
  void Seed(uint64_t seed);
  // Whole number in [minInclusive, maxExclusive); minInclusive if the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive]; both ends can come up.
  float Range(float minInclusive, float maxInclusive);
  // Raw 64 bits, the generator's own output.
  uint64_t Next();

 private:
  // Uniform in [0, span) without modulo bias; span > 0.
  uint64_t Below(uint64_t span);

  uint64_t s_[4];
};

}  // namespace bs
