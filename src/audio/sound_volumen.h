#pragma once
#include "platform/core/component.h"

class SoundControl;
namespace bs {
class AudioSource;
class Registry;
}  // namespace bs

// An effect source that takes the scene's effect volume whenever it comes on, with play
// and pitch operations for the scene's bindings.
class SoundVolumen : public bs::Component {
 public:
  float pitchValue = 1.f;

  void OnEnable() override;
  void OnFirstFrame() override;
  void PlayAudio();
  void Pitch();
  void ResetPitch();

 private:
  friend void RegisterGameAudioComponents(bs::Registry& registry);
  void TakeVolume();
  bs::AudioSource* audioS = nullptr;
  SoundControl* sCon = nullptr;
};
