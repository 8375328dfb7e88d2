/*
 * Watches the kill, death and ammo counters in GameControl each frame and, once no tagged bullet
 * is left, schedules the win or the loss half a second later. LevelSuccess works out the total,
 * stores the medal record and shows the menu; 1.5 seconds after it, levelSuccess turns true and
 * OnPhysicsStep counts the shown score up, lighting medals on the way. OnFirstFrame must run
 * first, since it finds the objects, sets the kill target and switches both menus off.
 */
#include "level/level_control.h"

#include <string>

#include "actors/player_damage.h"
#include "ads/ad_manager.h"
#include "audio/sound_control.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/services/log.h"
#include "platform/storage/pref_store.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_element.h"
#include "platform/ui/text.h"
#include "state/game_control.h"
#include "state/pref_keys.h"
#include "weapon/apuntar.h"

namespace {

// Both colours are opaque: an unearned medal is set to black, not made transparent.
constexpr bs::Color kHidden{0.f, 0.f, 0.f, 1.f};
constexpr bs::Color kShown{1.f, 1.f, 1.f, 1.f};
constexpr int kPointsPerShotLeft = 20;
constexpr int kCountStep = 10;

void Show(bs::Text* label, int value) {
  if (label) label->text = std::to_string(value);
}

}  // namespace

void LevelControl::OnFirstFrame() {
  // A level without these pieces cannot end; say which one is missing rather than crash.
  auto missing = [this](const std::string& what) {
    if (services().log)
      services().log->Error("LevelControl of \"" + object().Path() + "\": " + what);
  };

  player = FindWithTag("Player");
  if (!player) missing("no active object tagged Player");
  bs::Object* cam = FindWithTag("MainCamera");
  gCon = cam ? cam->GetComponent<GameControl>() : nullptr;
  if (!gCon) missing("no GameControl on the object tagged MainCamera");
  // Without the persistent host (a level started on its own) a loss shows no advert.
  bs::Object* host = FindWithTag("Persistent");
  reclamo = host ? host->GetComponent<AdManager>() : nullptr;
  audioS = GetComponent<bs::AudioSource>();
  sCon = cam ? cam->GetComponent<SoundControl>() : nullptr;
  if (!sCon) missing("no SoundControl on the object tagged MainCamera");

  bs::Object* medals[3] = {medalla1, medalla2, medalla3};
  // Addresses of the fields, so that one loop can fill all three; a medal that is not set leaves a
  // null, which later uses check for.
  bs::AudioSource** audios[3] = {&medalla1Audio, &medalla2Audio, &medalla3Audio};
  for (int k = 0; k < 3; ++k) {
    if (!medals[k]) missing("medalla" + std::to_string(k + 1) + " is not set");
    *audios[k] = medals[k] ? medals[k]->GetComponent<bs::AudioSource>() : nullptr;
  }
  if (sCon) {
    for (bs::AudioSource* a : {medalla1Audio, medalla2Audio, medalla3Audio, audioS})
      if (a) a->volume = sCon->soundVolumen;
  }

  // LevelFailed takes an active win menu as the sign of a win, so this menu has to start switched
  // off.
  if (menuNivelConseguido) menuNivelConseguido->SetActive(false);
  if (menuNivelFallado) menuNivelFallado->SetActive(false);

  // The target is counted once, from the enemies found now; one added later would not raise it.
  muertesEnemigasParaPasarNivel = static_cast<int>(world().FindAllWithTag("Enemy").size());

  bs::Image** images[3] = {&medalla1Image, &medalla2Image, &medalla3Image};
  for (int k = 0; k < 3; ++k) {
    *images[k] = medals[k] ? medals[k]->GetComponent<bs::Image>() : nullptr;
    if (*images[k]) (*images[k])->color = kHidden;
  }

  Show(medalla1PointsText, pointsToMedalla1);
  Show(medalla2PointsText, pointsToMedalla2);
  Show(medalla3PointsText, pointsToMedalla3);

  // Points at this level until a win moves it to the next build index.
  services().prefs->SetInt(kKeyUltimoNivelJugado, world().ActiveScene().buildIndex);
}

void LevelControl::OnFrame() {
  if (!gCon) return;
  // No flag on the win: LevelSuccess is scheduled every frame from here on, and its repeats
  // are what keep the total label following the count-up.
  if (gCon->muertesEnemigas >= muertesEnemigasParaPasarNivel) {
    PlayerOff();
    if (!BulletsLeft()) DelayToLevelSuccess();
  }
  // A last bullet may still bring the kill count up to the target, so the loss waits for it. The
  // flag keeps later frames from scheduling LevelFailed again, which would add to noAmmoFail each
  // time.
  if ((gCon->muertePlayer || gCon->ammo <= 0) && !BulletsLeft() && !callToLevelFailedDelay) {
    DelayToLevelFailed();
    callToLevelFailedDelay = true;
  }
}

void LevelControl::OnPhysicsStep() {
  if (!levelSuccess || totalScoreIncreasing >= totalScore) return;
  // The count moves through multiples of 10, so a threshold of 500 lights its medal on step 50,
  // provided the total is 500 or more.
  totalScoreIncreasing += kCountStep;
  if (audioS) audioS->Play();
  const int thresholds[3] = {pointsToMedalla1, pointsToMedalla2, pointsToMedalla3};
  bs::Image* images[3] = {medalla1Image, medalla2Image, medalla3Image};
  bs::AudioSource* audios[3] = {medalla1Audio, medalla2Audio, medalla3Audio};
  // These strings are the names of the sequence methods below; a rename has to change both.
  static const char* const pops[3] = {"Medalla1Efecto", "Medalla2Efecto", "Medalla3Efecto"};
  for (int k = 0; k < 3; ++k) {
    // Equality, not reaching: a threshold the count never lands on earns its medal silently.
    if (totalScoreIncreasing != thresholds[k]) continue;
    if (images[k]) images[k]->color = kShown;
    if (audios[k]) audios[k]->Play();
    StartSequence(pops[k]);
  }
}

void LevelControl::DelayToLevelSuccess() { ScheduleCall("LevelSuccess", 0.5f); }

void LevelControl::DelayToLevelFailed() { ScheduleCall("LevelFailed", 0.5f); }

void LevelControl::LevelSuccess() {
  ScheduleCall("LevelSuccessBoolTrue", 1.5f);
  PlayerOff();
  if (!gCon) return;

  const int points = gCon->puntos;
  const int ammoBonus = kPointsPerShotLeft * gCon->ammo;
  // With 300 points and 3 shots left the bonus is 20 * 3 = 60 and the total 360.
  totalScore = points + ammoBonus;
  Show(scoreTextMesh, points);
  Show(ammoTextMesh, ammoBonus);
  Show(totalScoreTextMesh, totalScoreIncreasing);

  // Raise the record one medal at a time; a replay never lowers it.
  bs::PrefStore& prefs = *services().prefs;
  const int level = world().ActiveScene().buildIndex;
  const std::string key = LevelKey(level);
  const int thresholds[3] = {pointsToMedalla1, pointsToMedalla2, pointsToMedalla3};
  // From record 0 with all three thresholds met, the passes store 1, 2, then 3. From record 2 only
  // the third pass can write, as 2 <= 0 and 2 <= 1 fail.
  for (int k = 1; k <= 3; ++k)
    if (totalScore >= thresholds[k - 1] && prefs.GetInt(key, 0) <= k - 1) prefs.SetInt(key, k);

  // This method runs once for every call OnFrame scheduled, so the save needs its own guard.
  SaveStatsOnce();

  if (menuNivelFallado) menuNivelFallado->SetActive(false);
  if (menuNivelConseguido) menuNivelConseguido->SetActive(true);

  prefs.SetInt(kKeyUltimoNivelJugado, level + 1);
}

void LevelControl::LevelFailed() {
  PlayerOff();
  if (!gCon) return;
  // A win shown in the same moment takes precedence: no failure menu, no advert.
  if (!(menuNivelConseguido && menuNivelConseguido->activeSelf())) {
    if (menuNivelFallado) menuNivelFallado->SetActive(true);
    if (reclamo) reclamo->ShowAd();
  }
  if (gCon->muertePlayer) {
    if (gCon->enemyMuertePlayer >= 1) {
      if (failText) failText->text = "The enemy kill you!";
    } else if (gCon->playerMuertePlayer >= 1) {
      if (failText) failText->text = "You kill yourself!";
    }
  }
  // Checked last, so this text replaces a death message when the player is both dead and out of
  // shots.
  if (gCon->ammo <= 0) {
    if (failText) failText->text = "No ammo!";
    gCon->noAmmoFail = gCon->noAmmoFail + 1;
  }
}

void LevelControl::SaveStatsOnce() {
  if (statsGuardados || !gCon) return;
  gCon->SaveStats();
  statsGuardados = true;
}

void LevelControl::LevelSuccessBoolTrue() { levelSuccess = true; }

// One method per medal, because a sequence is started by name alone and cannot be told which medal
// to move.
bs::Pause LevelControl::Medalla1Efecto(bs::SequenceState& s) { return MedallaEfecto(medalla1, s); }
bs::Pause LevelControl::Medalla2Efecto(bs::SequenceState& s) { return MedallaEfecto(medalla2, s); }
bs::Pause LevelControl::Medalla3Efecto(bs::SequenceState& s) { return MedallaEfecto(medalla3, s); }

bs::Pause LevelControl::MedallaEfecto(bs::Object* medalla, bs::SequenceState& s) {
  auto* rect = medalla ? medalla->GetComponent<bs::RectElement>() : nullptr;
  // A pop, not a growth: full size at once, back at once.
  switch (s.step) {
    case 0:
      if (rect) rect->object().SetLocalScale({1.5f, 1.5f, 1.5f});
      return bs::Pause::For(0.1f);
    case 1:
      if (rect) rect->object().SetLocalScale({1.f, 1.f, 1.f});
      return bs::Pause::NextFrame();
    default:
      return bs::Pause::Done();
  }
}

void LevelControl::DelayToReloadLevel() { ScheduleCall("ReloadLevel", 1.f); }

void LevelControl::DelayToNextLevel() { ScheduleCall("NextLevel", 1.f); }

void LevelControl::LoadMainMenu() { ScheduleCall("CargaMainMenu", 1.f); }

void LevelControl::ReloadLevel() { world().LoadScene(world().ActiveScene().buildIndex); }

// After the last level this is build index 81, whatever follows it in the list.
void LevelControl::NextLevel() { world().LoadScene(world().ActiveScene().buildIndex + 1); }

void LevelControl::CargaMainMenu() { world().LoadScene(std::string("MainMenu")); }

// Disables the two components but leaves the player object active. Repeated calls change nothing
// more, which matters because a win calls this every frame.
void LevelControl::PlayerOff() {
  if (!player) return;
  if (auto* a = player->GetComponent<Apuntar>()) a->enabled = false;
  if (auto* d = player->GetComponent<PlayerDamage>()) d->enabled = false;
}

// A bullet of either side holds back both endings.
bool LevelControl::BulletsLeft() const {
  return FindWithTag("BalaPlayer") != nullptr || FindWithTag("BalaEnemy") != nullptr;
}
