#pragma once
#include "platform/core/component.h"

namespace bs {
class AudioSource;
class Registry;
}  // namespace bs

// The consent form's and the advert's buttons click as the game's own do: the overlays
// belong to the SDKs, so this listens for their taps. It rides on the persistent host, so it
// hears them in every scene, at the effect volume of the scene shown.
class OverlayClick : public bs::Component {
 public:
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  friend void RegisterGameAudioComponents(bs::Registry& registry);
  bs::AudioSource* audioS = nullptr;
  int heard = 0;  // the SDKs' button taps already clicked for
};
