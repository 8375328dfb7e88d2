// Sound made while it plays: the mixer asks for the next samples as it needs them, so an
// endless piece holds nothing but its own few voices, never a buffer of its whole length.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace bs {

class PcmStream {
 public:
  virtual ~PcmStream() = default;
  virtual int SampleRate() const = 0;
  // The next `frames` mono samples.
  virtual void Read(int16_t* out, int frames) = 0;
};

using StreamOpener = std::function<std::unique_ptr<PcmStream>()>;

}  // namespace bs
