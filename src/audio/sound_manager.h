#pragma once
#include <vector>

#include "platform/core/component.h"

class SoundControl;
namespace bs {
class AudioSource;
class Registry;
class Slider;
}  // namespace bs

// The main menu's sound slider: stored every frame, and heard at once on the menu's sources.
class SoundManager : public bs::Component {
 public:
  bs::Slider* soundSlider = nullptr;
  std::vector<bs::AudioSource*> audioS;

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  friend void RegisterGameAudioComponents(bs::Registry& registry);
  void ActualizarVolumenMainMenu();
  SoundControl* sCon = nullptr;
};
