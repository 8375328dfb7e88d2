/*
 * Registers AudioSource by name, with its settings as fields, its playback calls as operations,
 * and its play state as values computed by lambdas.
 */
#include "platform/audio/register_audio.h"

#include "platform/audio/audio_source.h"
#include "platform/data/registry.h"

namespace bs {

void RegisterAudioComponents(Registry& reg) {
  // playing_ and the clock fields are not listed, so isPlaying and time stand in for them.
  reg.Add<AudioSource>("AudioSource")
      .Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("mute", &AudioSource::mute)
      .Computed("isPlaying", "bool", [](const AudioSource& s) { return Json(s.isPlaying()); })
      .Computed("time", "float", [](const AudioSource& s) { return Json(s.time()); })
      .Op("Play", &AudioSource::Play)
      .Op("Stop", &AudioSource::Stop);
}

}  // namespace bs
