#pragma once
#include <vector>

#include "platform/core/component.h"

namespace bs {
class AudioSource;
class Object;
class Registry;
}  // namespace bs

// The scene's one sound-effect volume, on the object tagged MainCamera. Effect sources take it
// when they start; the muzzle-flash sounds get it from here, since nothing else sets theirs.
class SoundControl : public bs::Component {
 public:
  std::vector<bs::AudioSource*> enemyFogonazoAudio;
  std::vector<bs::Object*> enemies;
  bool mainMenuScreen = false;
  float soundVolumen = 1.f;

  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  friend void RegisterSoundControl(bs::Registry& registry);
  bs::AudioSource* playerFogonazoAudio = nullptr;
};

void RegisterSoundControl(bs::Registry& registry);
