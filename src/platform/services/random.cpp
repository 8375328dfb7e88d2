#include "platform/services/random.h"

namespace bs {
namespace {

uint64_t SplitMix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Float steps of the closed unit interval: k / 2^24 for k in 0..2^24, all exact.
constexpr uint64_t kUnitSteps = uint64_t{1} << 24;

}  // namespace

Random::Random(uint64_t seed) { Seed(seed); }

void Random::Seed(uint64_t seed) {
  // splitmix64 never yields four zero words, so the state is always valid.
  for (uint64_t& word : s_) word = SplitMix64(seed);
}

uint64_t Random::Next() {
  const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

uint64_t Random::Below(uint64_t span) {
  // Reject the low sliver that would make small results more likely.
  const uint64_t threshold = (0 - span) % span;
  for (;;) {
    const uint64_t r = Next();
    if (r >= threshold) return r % span;
  }
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(Below(span)));
}

float Random::Range(float minInclusive, float maxInclusive) {
  const uint64_t k = Below(kUnitSteps + 1);
  // The ends are returned as given, so rounding can never keep them out of reach.
  if (k == 0) return minInclusive;
  if (k == kUnitSteps) return maxInclusive;
  const double t = static_cast<double>(k) / static_cast<double>(kUnitSteps);
  const double lo = minInclusive;
  const double hi = maxInclusive;
  float value = static_cast<float>(lo + (hi - lo) * t);
  // Rounding to float may step just past an end; keep the closed range closed.
  const float low = minInclusive < maxInclusive ? minInclusive : maxInclusive;
  const float high = minInclusive < maxInclusive ? maxInclusive : minInclusive;
  if (value < low) value = low;
  if (value > high) value = high;
  return value;
}

}  // namespace bs
