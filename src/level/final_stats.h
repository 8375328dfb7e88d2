#pragma once
#include "platform/core/component.h"

namespace bs {
class AudioSource;
class Registry;
class Text;
}  // namespace bs

// The lifetime statistics as the store holds them, with the music silenced while shown.
class FinalStats : public bs::Component {
 public:
  bs::Text* maxRicochetsText = nullptr;
  bs::Text* ricochetsText = nullptr;
  bs::Text* shotsText = nullptr;
  bs::Text* totalScoreText = nullptr;
  bs::Text* killYourSelfText = nullptr;
  bs::Text* killByEnemyText = nullptr;
  bs::Text* totalMedallsText = nullptr;
  bs::Text* noAmmoFailText = nullptr;

  void OnFirstFrame() override;
  void StartLoadMainMenu();

 private:
  friend void RegisterLevelComponents(bs::Registry& registry);
  void LoadMainMenu();

  bs::AudioSource* audioS = nullptr;
  bs::AudioSource* musicAudioS = nullptr;
  int totalMedalls = 0;
};
