// Sound as plain PCM: what the game hands the mixer. The engine only plays it;
// the game makes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bs {

struct PcmClip {
  std::string name;
  int sampleRate = 44100;
  int channels = 1;              // samples are interleaved when 2
  std::vector<int16_t> samples;  // frames * channels

  float Seconds() const;
};

// Every clip a session can play, looked up by name.
using SoundBank = std::vector<PcmClip>;

// The clip of that name, or null.
const PcmClip* FindClip(const SoundBank& clips, const std::string& name);

}  // namespace bs
