#pragma once
#include "platform/core/component.h"

namespace bs {
class AudioSource;
class Image;
class Object;
class Registry;
class Text;
}  // namespace bs
class AdManager;
class GameControl;
class SoundControl;

// Ends the level: a win once every enemy is down and no bullet flies, a loss once the player
// is dead or out of shots and no bullet flies. Scores and medals the win, shows the menus and
// loads what the menu buttons ask for.
class LevelControl : public bs::Component {
 public:
  bs::Text* scoreTextMesh = nullptr;
  bs::Text* ammoTextMesh = nullptr;
  bs::Text* totalScoreTextMesh = nullptr;
  bs::Object* menuNivelConseguido = nullptr;
  bs::Object* menuNivelFallado = nullptr;
  int muertesEnemigasParaPasarNivel = 0;
  bs::Text* failText = nullptr;
  bs::Object* medalla1 = nullptr;
  int pointsToMedalla1 = 0;
  bs::Text* medalla1PointsText = nullptr;
  bs::Object* medalla2 = nullptr;
  int pointsToMedalla2 = 0;
  bs::Text* medalla2PointsText = nullptr;
  bs::Object* medalla3 = nullptr;
  int pointsToMedalla3 = 0;
  bs::Text* medalla3PointsText = nullptr;

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnPhysicsStep() override;

  void DelayToLevelSuccess();
  void DelayToLevelFailed();
  void DelayToReloadLevel();
  void DelayToNextLevel();
  void LoadMainMenu();
  // The level's counters into the lifetime statistics, once per visit of the level: a win
  // does it, and so do the failure menu's controls, so a lost level counts too.
  void SaveStatsOnce();

 private:
  friend void RegisterLevelComponents(bs::Registry& registry);

  void LevelSuccess();
  void LevelFailed();
  void LevelSuccessBoolTrue();
  void ReloadLevel();
  void NextLevel();
  void CargaMainMenu();
  bs::Pause Medalla1Efecto(bs::SequenceState& s);
  bs::Pause Medalla2Efecto(bs::SequenceState& s);
  bs::Pause Medalla3Efecto(bs::SequenceState& s);
  bs::Pause MedallaEfecto(bs::Object* medalla, bs::SequenceState& s);

  void PlayerOff();
  bool BulletsLeft() const;

  int totalScoreIncreasing = 0;
  int totalScore = 0;
  bool levelSuccess = false;
  GameControl* gCon = nullptr;
  bs::AudioSource* audioS = nullptr;
  SoundControl* sCon = nullptr;
  bs::Object* player = nullptr;
  bs::Image* medalla1Image = nullptr;
  bs::AudioSource* medalla1Audio = nullptr;
  bs::Image* medalla2Image = nullptr;
  bs::AudioSource* medalla2Audio = nullptr;
  bs::Image* medalla3Image = nullptr;
  bs::AudioSource* medalla3Audio = nullptr;
  bool statsGuardados = false;
  AdManager* reclamo = nullptr;
  bool callToLevelFailedDelay = false;
};
