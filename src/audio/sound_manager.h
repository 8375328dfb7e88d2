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
  // The sources of audioS still in the world, worked out again only after the world has
  // removed components (a menu effect may remove itself).
  std::vector<bs::AudioSource*> liveSources_;
  uint64_t seenRemovals_ = ~uint64_t{0};
};
