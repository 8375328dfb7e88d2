#pragma once

#include <string>
#include <vector>

namespace bs {

// The device's vibration. Only the browser has one (navigator.vibrate); elsewhere, and in a
// browser without it, a call does nothing and fails nothing. Every host keeps the calls it was
// given, so tests and dumps can tell.
class Haptics {
 public:
  virtual ~Haptics() = default;
  // Alternating on and off times in milliseconds, as navigator.vibrate takes them.
  void Vibrate(const std::vector<int>& pattern) {
    calls_.push_back(pattern);
    Play(pattern);
  }
  const std::vector<std::vector<int>>& Calls() const { return calls_; }

 protected:
  virtual void Play(const std::vector<int>& pattern) { (void)pattern; }

 private:
  std::vector<std::vector<int>> calls_;
};

}  // namespace bs
