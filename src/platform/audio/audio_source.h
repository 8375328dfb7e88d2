#pragma once
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace bs {

// A sound played at its object. Play state is kept in game time whatever the mixer: a
// source plays for its clip's length divided by |pitch|, or until stopped when looping.
// The mixer is told of every Play and Stop, and reads volume, pitch and mute itself.
class AudioSource : public Component {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource& o);
  ~AudioSource() override;

  const AudioClip* clip = nullptr;
  float volume = 1.f;  // 0..1
  float pitch = 1.f;
  bool loop = false;
  bool playOnAwake = false;  // plays whenever the object becomes active
  bool mute = false;         // silences without stopping

  void Play();  // from the start, even when already playing; nothing without a clip
  void Stop();
  bool isPlaying() const;
  float time() const;  // seconds into the clip (wrapped when looping)

  void OnEnable() override;
  void OnDisable() override;
  void OnAnimate(float dt) override;

 private:
  double Elapsed() const;
  bool playing_ = false;
  bool toldMixer_ = false;
  double accumulated_ = 0.0;   // clip seconds up to segmentStart_
  double segmentStart_ = 0.0;  // game time of the last re-base, at the current pitch since
};

}  // namespace bs
