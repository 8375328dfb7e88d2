/*
 * Keeps a sound's play state by the game clock: Play marks the start, Elapsed adds the current
 * stretch to the clip seconds already banked, and OnAnimate banks them again and notices the end.
 * Enabling may start playback and disabling stops it.
 */
#include "platform/audio/audio_source.h"

#include <cmath>

#include "platform/audio/mixer.h"
#include "platform/core/world.h"

namespace bs {

// Play state is left at its defaults, so a copy of a playing source starts out stopped.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      playOnAwake(o.playOnAwake),
      mute(o.mute) {}

AudioSource::~AudioSource() {
  // A source that never played skips world(), which needs an attached object.
  if (toldMixer_) world().mixer().OnSourceRemoved(*this);
}

double AudioSource::Elapsed() const {
  const double since = world().NowPrecise() - segmentStart_;
  // At pitch -2, half a second of game time adds 1 clip second.
  return accumulated_ + (since > 0.0 ? since : 0.0) * std::fabs(pitch);
}

void AudioSource::Play() {
  if (!clip || !IsLive()) return;
  playing_ = true;
  accumulated_ = 0.0;
  segmentStart_ = world().NowPrecise();
  toldMixer_ = true;
  world().mixer().Play(*this);
}

void AudioSource::Stop() {
  const bool was = playing_;
  playing_ = false;
  accumulated_ = 0.0;
  if (was) world().mixer().Stop(*this);
}

bool AudioSource::isPlaying() const {
  if (!playing_ || !clip) return false;
  return loop || Elapsed() < clip->length;
}

float AudioSource::time() const {
  if (!isPlaying()) return 0.f;
  const double e = Elapsed();
  if (loop && clip->length > 0.f) return static_cast<float>(std::fmod(e, clip->length));
  return static_cast<float>(e);
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnAnimate(float) {
  if (!playing_) return;
  // Re-based every frame, so a pitch change counts from the frame it is made in.
  accumulated_ = Elapsed();
  segmentStart_ = world().NowPrecise();
  // The mixer is not told of a natural end here.
  if (!clip || (!loop && accumulated_ >= clip->length)) playing_ = false;
}

}  // namespace bs
