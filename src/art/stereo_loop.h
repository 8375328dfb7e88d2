// A stereo buffer that is one turn of a loop: whatever is written past its
// end lands at its start, so a track built in it repeats without a seam.
#pragma once

#include <cmath>
#include <vector>

namespace bs::art {

class StereoLoop {
 public:
  explicit StereoLoop(size_t frames) : left_(frames, 0.0f), right_(frames, 0.0f) {}

  // Adds a mono note at frame `start`, panned from -1 (left) to 1 (right).
  void Stamp(long start, const std::vector<float>& note, float gain, float pan) {
    float gl = gain * std::sqrt(0.5f * (1 - pan)), gr = gain * std::sqrt(0.5f * (1 + pan));
    size_t at = First(start);
    for (float v : note) {
      left_[at] += v * gl;
      right_[at] += v * gr;
      if (++at == left_.size()) at = 0;
    }
  }
  void StampStereo(long start, const std::vector<float>& l, const std::vector<float>& r) {
    size_t at = First(start);
    for (size_t i = 0; i < l.size() && i < r.size(); ++i) {
      left_[at] += l[i];
      right_[at] += r[i];
      if (++at == left_.size()) at = 0;
    }
  }
  std::vector<float>& Left() { return left_; }
  std::vector<float>& Right() { return right_; }

 private:
  size_t First(long start) const {
    long n = static_cast<long>(left_.size());
    return static_cast<size_t>(((start % n) + n) % n);
  }
  std::vector<float> left_, right_;
};

}  // namespace bs::art
