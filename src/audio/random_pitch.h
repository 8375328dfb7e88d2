#pragma once
#include "platform/core/component.h"

namespace bs {
class AudioSource;
class Registry;
}  // namespace bs

// Gives its source one random pitch when it starts, so repeated effects do not all sound alike.
class RandomPitch : public bs::Component {
 public:
  float minPitch = 0.8f;
  float maxPitch = 1.5f;

  void OnFirstFrame() override;

 private:
  friend void RegisterGameAudioComponents(bs::Registry& registry);
  bs::AudioSource* audioS = nullptr;
};
