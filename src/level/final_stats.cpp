#include "level/final_stats.h"

#include <cstdint>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/storage/pref_store.h"
#include "platform/ui/text.h"
#include "state/pref_keys.h"

namespace {

void Show(bs::Text* label, int value) {
  if (label) label->text = std::to_string(value);
}

}  // namespace

void FinalStats::OnFirstFrame() {
  audioS = GetComponent<bs::AudioSource>();

  // The name tells the spawned music from a template left in a scene; the source is taken
  // through the tag.
  if (world().FindByName("Music(Clone)")) {
    bs::Object* music = FindWithTag("Music");
    musicAudioS = music ? music->GetComponent<bs::AudioSource>() : nullptr;
    if (musicAudioS) musicAudioS->volume = 0.f;
  }

  const bs::PrefStore& prefs = *services().prefs;
  // Records are summed as stored; wrap instead of overflowing on a tampered save.
  uint32_t sum = 0;
  for (int n = 1; n <= kLevelCount; ++n) sum += static_cast<uint32_t>(prefs.GetInt(LevelKey(n), 0));
  totalMedalls = static_cast<int>(sum);

  Show(maxRicochetsText, prefs.GetInt(kKeyRebotesMaximos, 0));
  Show(ricochetsText, prefs.GetInt(kKeyRicochets, 0));
  Show(shotsText, prefs.GetInt(kKeyDisparos, 0));
  Show(totalScoreText, prefs.GetInt(kKeyTotalScore, 0));
  Show(killYourSelfText, prefs.GetInt(kKeyKillsYourself, 0));
  Show(killByEnemyText, prefs.GetInt(kKeyKillsByEnemy, 0));
  Show(noAmmoFailText, prefs.GetInt(kKeyNoAmmoFail, 0));
  Show(totalMedallsText, totalMedalls);
}

void FinalStats::StartLoadMainMenu() { ScheduleCall("LoadMainMenu", 1.f); }

// Build index 0 is the loader, which goes on to the main menu.
void FinalStats::LoadMainMenu() { world().LoadScene(0); }
