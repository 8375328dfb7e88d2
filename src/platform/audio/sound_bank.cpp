/*
 * Works out a clip's length and finds clips by name, the first match winning.
 */
#include "platform/audio/sound_bank.h"

namespace bs {

float PcmClip::Seconds() const {
  if (sampleRate <= 0 || channels <= 0) return 0;
  // 88200 stereo samples are 44100 frames, or 1 second at 44100 Hz.
  return static_cast<float>(samples.size() / channels) / sampleRate;
}

const PcmClip* FindClip(const SoundBank& clips, const std::string& name) {
  for (const PcmClip& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace bs
