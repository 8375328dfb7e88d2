#pragma once
#include <string>
#include <vector>

// Every key the game keeps in the preference store. Readers and writers use these names so a
// typo cannot quietly start a second history.

inline constexpr const char* kKeyUltimoNivelJugado = "UltimoNivelJugado";
inline constexpr const char* kKeyRebotesMaximos = "rebotesMaximos";
inline constexpr const char* kKeyRicochets = "ricochets";
inline constexpr const char* kKeyDisparos = "disparos";
inline constexpr const char* kKeyTotalScore = "totalScore";
inline constexpr const char* kKeyKillsYourself = "killsYourself";
inline constexpr const char* kKeyKillsByEnemy = "killsByEnemy";
inline constexpr const char* kKeyNoAmmoFail = "noAmmoFail";
inline constexpr const char* kKeyMusicVolume = "MusicVolume";
inline constexpr const char* kKeySoundVolume = "SoundVolume";

inline constexpr int kLevelCount = 80;

// Medal record of level n: "level" + n, no leading zeros ("level1" ... "level80").
std::string LevelKey(int n);

// All 90 keys: the 80 medal records, the last level played, the seven statistics, the two
// volumes.
const std::vector<std::string>& AllPrefKeys();
