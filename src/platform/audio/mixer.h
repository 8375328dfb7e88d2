#pragma once

namespace bs {

class AudioSource;

// Where audio sources are heard. This base class is the null mixer of the headless host:
// sources keep their own play state in game time and nothing is heard.
class Mixer {
 public:
  virtual ~Mixer() = default;
  virtual void Play(AudioSource& s) {}
  virtual void Stop(AudioSource& s) {}
  // Once per frame, after the game has changed volumes and pitches.
  virtual void Update(float dt) {}
  virtual void OnSourceRemoved(AudioSource& s) {}
};

}  // namespace bs
