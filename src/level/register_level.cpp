/*
 * Describes four component types to a bs::Registry, tying a text name to each listed data member,
 * method and sequence. Each type is one chain of calls that starts with Add, and no chain depends
 * on another. The names matter at run time as well: LoadMainMenu schedules its own method by the
 * string registered here, so a rename on one side has to be made on the other.
 */
#include "level/register_level.h"

#include "ads/ad_manager.h"
#include "audio/sound_control.h"
#include "level/final_stats.h"
#include "level/level_control.h"
#include "level/load_main_menu.h"
#include "level/transicion.h"
#include "platform/audio/audio_source.h"
#include "platform/data/registry.h"
#include "platform/render/animator.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "state/game_control.h"

// LoadMainMenu and Transicion declare this function a friend, which is what lets it take the
// address of their private members. If its signature changes, those friend declarations have to
// change with it, or the member pointers below stop compiling.
void RegisterLevelComponents(bs::Registry& reg) {
  using LC = LevelControl;
  // The compiler checks the member pointers but not the strings beside them, so a string paired
  // with another member of the same type would still build. The three medal effects go through
  // Sequence, not Op.
  reg.Add<LC>("LevelControl")
      .Field("scoreTextMesh", &LC::scoreTextMesh)
      .Field("ammoTextMesh", &LC::ammoTextMesh)
      .Field("totalScoreTextMesh", &LC::totalScoreTextMesh)
      .Private("totalScoreIncreasing", &LC::totalScoreIncreasing)
      .Private("totalScore", &LC::totalScore)
      .Private("levelSuccess", &LC::levelSuccess)
      .Field("menuNivelConseguido", &LC::menuNivelConseguido)
      .Field("menuNivelFallado", &LC::menuNivelFallado)
      .Private("gCon", &LC::gCon)
      .Private("audioS", &LC::audioS)
      .Private("sCon", &LC::sCon)
      .Field("muertesEnemigasParaPasarNivel", &LC::muertesEnemigasParaPasarNivel)
      .Private("player", &LC::player)
      .Field("failText", &LC::failText)
      .Field("medalla1", &LC::medalla1)
      .Private("medalla1Image", &LC::medalla1Image)
      .Private("medalla1Audio", &LC::medalla1Audio)
      .Field("pointsToMedalla1", &LC::pointsToMedalla1)
      .Field("medalla1PointsText", &LC::medalla1PointsText)
      .Field("medalla2", &LC::medalla2)
      .Private("medalla2Image", &LC::medalla2Image)
      .Private("medalla2Audio", &LC::medalla2Audio)
      .Field("pointsToMedalla2", &LC::pointsToMedalla2)
      .Field("medalla2PointsText", &LC::medalla2PointsText)
      .Field("medalla3", &LC::medalla3)
      .Private("medalla3Image", &LC::medalla3Image)
      .Private("medalla3Audio", &LC::medalla3Audio)
      .Field("pointsToMedalla3", &LC::pointsToMedalla3)
      .Field("medalla3PointsText", &LC::medalla3PointsText)
      .Private("statsGuardados", &LC::statsGuardados)
      .Private("reclamo", &LC::reclamo)
      .Private("callToLevelFailedDelay", &LC::callToLevelFailedDelay)
      .Op("DelayToLevelSuccess", &LC::DelayToLevelSuccess)
      .Op("DelayToLevelFailed", &LC::DelayToLevelFailed)
      .Op("LevelSuccess", &LC::LevelSuccess)
      .Op("LevelFailed", &LC::LevelFailed)
      .Op("LevelSuccessBoolTrue", &LC::LevelSuccessBoolTrue)
      .Op("DelayToReloadLevel", &LC::DelayToReloadLevel)
      .Op("DelayToNextLevel", &LC::DelayToNextLevel)
      .Op("LoadMainMenu", &LC::LoadMainMenu)
      .Op("SaveStatsOnce", &LC::SaveStatsOnce)
      .Op("ReloadLevel", &LC::ReloadLevel)
      .Op("NextLevel", &LC::NextLevel)
      .Op("CargaMainMenu", &LC::CargaMainMenu)
      .Sequence("Medalla1Efecto", &LC::Medalla1Efecto)
      .Sequence("Medalla2Efecto", &LC::Medalla2Efecto)
      .Sequence("Medalla3Efecto", &LC::Medalla3Efecto);

  // StartLoadMainMenu and LoadMainMenu are registered as separate ops, each under its own name.
  reg.Add<FinalStats>("FinalStats")
      .Field("maxRicochetsText", &FinalStats::maxRicochetsText)
      .Field("ricochetsText", &FinalStats::ricochetsText)
      .Field("shotsText", &FinalStats::shotsText)
      .Field("totalScoreText", &FinalStats::totalScoreText)
      .Field("killYourSelfText", &FinalStats::killYourSelfText)
      .Field("killByEnemyText", &FinalStats::killByEnemyText)
      .Field("totalMedallsText", &FinalStats::totalMedallsText)
      .Field("noAmmoFailText", &FinalStats::noAmmoFailText)
      .Private("audioS", &FinalStats::audioS)
      .Private("musicAudioS", &FinalStats::musicAudioS)
      .Private("totalMedalls", &FinalStats::totalMedalls)
      .Op("StartLoadMainMenu", &FinalStats::StartLoadMainMenu)
      .Op("LoadMainMenu", &FinalStats::LoadMainMenu);

  // Both pointers start null and are looked up again by OnFirstFrame, which replaces whatever they
  // held before that frame.
  reg.Add<Transicion>("Transicion")
      .Private("transicionImage", &Transicion::transicionImage)
      .Private("transicionAnim", &Transicion::transicionAnim)
      .Op("AnimacionSalir", &Transicion::AnimacionSalir)
      .Op("TransicionImageEnabled", &Transicion::TransicionImageEnabled)
      .Op("TransicionImageDisabled", &Transicion::TransicionImageDisabled);

  // The string has to equal the one OnFirstFrame passes to ScheduleCall. LoadMainMenu is the class
  // here, while the ops of that name above are methods of LevelControl and FinalStats.
  reg.Add<LoadMainMenu>("LoadMainMenu").Op("CargaMainMenu", &LoadMainMenu::CargaMainMenu);
}
