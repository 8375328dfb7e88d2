#pragma once
#include "platform/core/component.h"

namespace bs {
class AudioSource;
class Object;
class Registry;
class Slider;
}  // namespace bs

// Finds the music object (or makes it, the first time) and serves the music slider.
class MusicSpawner : public bs::Component {
 public:
  bs::Object* musicObject = nullptr;
  bs::Slider* musicSlider = nullptr;

  void OnCreate() override;
  void OnFirstFrame() override;
  void ChangeVolume();

 private:
  friend void RegisterGameAudioComponents(bs::Registry& registry);
  bs::Object* musicClone = nullptr;
  bs::AudioSource* musicAudio = nullptr;
};
