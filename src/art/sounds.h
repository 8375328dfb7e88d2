// The game's sound effects and music, synthesized at start-up from
// oscillators, noise and filters into the engine's PCM clips.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/sound_bank.h"

namespace bs::art {

// Every sound effect, same bytes on every call: shot, enemy_shot, ricochet,
// hit, death_player, death_enemy1..3, ammo, medal, tick, extra_ricochet,
// button, win, lose.
SoundBank BuildGameSounds();

// The background track, named "music": stereo, made to loop with no seam.
PcmClip BuildMusicLoop();

// 16-bit PCM WAV, for listening to a clip outside the game.
bool WriteWav(const PcmClip& clip, const std::string& path, std::string* error = nullptr);

}  // namespace bs::art
