#pragma once
#include "platform/core/component.h"

namespace bs {
class AudioSource;
class Registry;
}  // namespace bs

// The one music object: it outlives every scene, stops in the loader scene and picks the
// track up again a second after any other scene has loaded.
class MusicClass : public bs::Component {
 public:
  void OnCreate() override;
  void OnSceneLoaded(const bs::SceneInfo& scene) override;
  void PlayMusic();
  void StopMusic();

 private:
  friend void RegisterGameAudioComponents(bs::Registry& registry);
  bs::AudioSource* _audioSource = nullptr;
};
