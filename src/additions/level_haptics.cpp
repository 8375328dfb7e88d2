/*
 * Turns changes in the level's counters into vibrations by comparing them with the values kept
 * from the frame before. OnFirstFrame takes the starting values, so only later changes buzz. The
 * toggle writes the key that VibrationOn reads at every buzz, so a switch takes effect at once.
 */
#include "additions/level_haptics.h"

#include <vector>

#include "additions/additions_keys.h"
#include "platform/core/object.h"
#include "platform/services/haptics.h"
#include "platform/services/services.h"
#include "platform/storage/additions_store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "state/game_control.h"

bool VibrationOn(const bs::Services& services) {
  // With no store, or no saved value, vibration counts as on.
  return !services.additions || services.additions->GetInt(additions_keys::kVibration, 1) != 0;
}

void LevelHaptics::OnFirstFrame() {
  if (bs::Object* cam = FindWithTag("MainCamera")) gCon = cam->GetComponent<GameControl>();
  if (!gCon) return;
  shots = gCon->disparos;
  kills = gCon->muertesEnemigas;
  died = gCon->muertePlayer;
}

void LevelHaptics::Buzz(std::initializer_list<int> pattern) {
  if (services().haptics && VibrationOn(services())) services().haptics->Vibrate(pattern);
}

void LevelHaptics::OnFrame() {
  if (refs.Changed(world())) {
    StaleRefs::Drop(world(), gCon);
    StaleRefs::Drop(world(), medal3);
  }
  if (!gCon) return;
  // Two kills in one frame give one buzz, since only the rise is tested.
  if (gCon->disparos > shots) Buzz({30});
  if (gCon->muertesEnemigas > kills) Buzz({40});
  if (gCon->muertePlayer && !died) Buzz({250});
  shots = gCon->disparos;
  kills = gCon->muertesEnemigas;
  died = gCon->muertePlayer;
  const bool lit = medal3 && medal3->object().activeInHierarchy() && medal3->color.r == 1.f &&
                   medal3->color.g == 1.f && medal3->color.b == 1.f;
  // The medal stays lit, so the pattern plays only on the frame it turns pure white.
  if (lit && !threeMedals) Buzz({60, 80, 60, 80, 160});
  threeMedals = lit;
}

void VibrationToggle::OnFirstFrame() { Show(); }

void VibrationToggle::Toggle() {
  if (bs::AdditionsStore* store = services().additions)
    store->SetInt(additions_keys::kVibration, VibrationOn(services()) ? 0 : 1);
  Show();
}

void VibrationToggle::Show() {
  if (bs::Text* t = label ? label->GetComponent<bs::Text>() : nullptr)
    t->text = VibrationOn(services()) ? "Vibration: On" : "Vibration: Off";
}
