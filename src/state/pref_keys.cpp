/*
 * Builds the level keys and the full key list, which is made on the first call and then shared by
 * reference. A new key must be added to it by hand.
 */
#include "state/pref_keys.h"

std::string LevelKey(int n) { return "level" + std::to_string(n); }

const std::vector<std::string>& AllPrefKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (int n = 1; n <= kLevelCount; ++n) k.push_back(LevelKey(n));
    for (const char* s :
         {kKeyUltimoNivelJugado, kKeyRebotesMaximos, kKeyRicochets, kKeyDisparos, kKeyTotalScore,
          kKeyKillsYourself, kKeyKillsByEnemy, kKeyNoAmmoFail, kKeyMusicVolume, kKeySoundVolume})
      k.push_back(s);
    return k;
  }();
  return keys;
}
