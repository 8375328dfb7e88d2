#pragma once
#include "additions/stale_refs.h"
#include "platform/core/component.h"

namespace bs {
class AudioSource;
class Registry;
}  // namespace bs
class Hint;

// The level's pause: a button in the HUD panel (and the player's Back) stops the level's
// clock under a panel with Resume, Restart level, Levels and Main menu; a second Back leaves.
// Leaving or restarting loads at once, so the level ends as neither a win nor a loss. It also
// counts losses in a row, to offer a hint on the level-failed panel from the second on.
class PauseMenu : public bs::Component {
 public:
  bs::Object* pauseButton = nullptr;
  bs::Object* panel = nullptr;
  bs::Object* levelComplete = nullptr;
  bs::Object* levelFailed = nullptr;
  bs::Object* failedHint = nullptr;  // the Hint button of the level-failed panel
  Hint* hint = nullptr;
  float musicVolumeWhilePaused = 0.35f;  // of the music's own volume

  void OnFirstFrame() override;
  void OnFrame() override;
  bool OnBack() override;

  void Open();
  void Resume();
  void Restart();
  void Levels();
  void MainMenu();
  void ShowHint();        // from the pause panel: play on with the next shot shown
  void HintAfterLoss();   // from the level-failed panel: a fresh visit with the first shot shown

  bool IsOpen() const { return open; }

 private:
  friend void RegisterAdditionsComponents(bs::Registry& registry);
  bool Playing() const;
  void Leave();
  void DropStale();

  bool open = false;
  bool lossCounted = false;
  bool winCounted = false;
  bs::AudioSource* music = nullptr;
  float musicVolume = 1.f;
  StaleRefs refs;
};
