#include "state/game_control.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/services/reachability.h"
#include "platform/storage/additions_store.h"
#include "platform/storage/pref_store.h"
#include "state/pref_keys.h"

namespace {

constexpr int kMaxAmmo = 6;  // also the number of bullet icons on the HUD

// The statistics are plain 32-bit sums; wrap rather than overflow into undefined behaviour.
int Add32(int a, int b) {
  return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

void GameControl::OnFirstFrame() {
  // No-network gate: a scene without the notice skips the check altogether.
  noInternetText = FindWithTag("NoInternet");
  if (!noInternetText) return;
  noInternetText->SetActive(false);
  // A host without a reachability service counts as online.
  if (!services().net || services().net->Check() != bs::NetworkReachability::NotReachable) return;
  noInternetText->SetActive(true);
  ScheduleCall("CloseApp", 5.f);
}

void GameControl::OnFrame() { ammo = std::max(std::min(ammo, kMaxAmmo), 0); }

void GameControl::SaveStats() {
  bs::PrefStore& p = *services().prefs;
  const int stored = p.GetInt(kKeyRebotesMaximos, 0);
  p.SetInt(kKeyRebotesMaximos, stored > maximosRebotes ? stored : maximosRebotes);
  const std::pair<const char*, int> sums[] = {
      {kKeyRicochets, contadorRebotes},
      {kKeyDisparos, disparos},
      {kKeyTotalScore, puntos},
      {kKeyKillsYourself, playerMuertePlayer},
      {kKeyKillsByEnemy, enemyMuertePlayer},
      {kKeyNoAmmoFail, noAmmoFail},
  };
  for (const auto& [key, value] : sums) p.SetInt(key, Add32(p.GetInt(key, 0), value));
}

void GameControl::CargarUltimoNivelJugado() {
  world().LoadScene(services().prefs->GetInt(kKeyUltimoNivelJugado, 1));
}

void GameControl::BorrarDatos() {
  services().prefs->DeleteAll();
  if (services().additions) services().additions->DeleteAll();
  erasing_ = true;
  ScheduleCall("CargarMainMenu", 1.2f);
}

void GameControl::CargarMainMenu() {
  // The menu's sound slider stores its value every frame, so the fade after an erase wrote
  // the old volume back: empty the store again, after this frame's hooks and right before
  // the load, so the reloaded menu reads defaults.
  if (erasing_) services().prefs->DeleteAll();
  world().LoadScene(std::string("MainMenu"));
}

void GameControl::CloseApp() { world().Quit(); }
