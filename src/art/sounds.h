// The game's sound effects and music, synthesized at start-up from
// oscillators, noise and filters into the engine's PCM clips.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/pcm_stream.h"
#include "platform/audio/sound_bank.h"

namespace bs::art {

// Every sound effect, same bytes on every call: shot, enemy_shot, ricochet,
// hit, death_player, death_enemy1..3, ammo, medal, tick, extra_ricochet,
// button, win, lose.
SoundBank BuildGameSounds();
// The same, one maker per clip, for hosts that spread the work over frames.
std::vector<std::function<PcmClip()>> GameSoundMakers();

// The background music: track 0 for the menus, 1 to 8 for the chapters. Each is endless and
// made as it plays (mono, 44.1 kHz), the same samples every time it is opened; no stretch of
// it comes round again.
inline constexpr int kMusicTracks = 9;
std::unique_ptr<PcmStream> OpenMusic(int track);
// The track of a scene: a level's chapter, else the menus'.
int MusicTrackOf(int buildIndex);
// The first seconds of a track as a clip, for listening and measuring.
PcmClip MusicExcerpt(int track, float seconds);

// 16-bit PCM WAV, for listening to a clip outside the game.
bool WriteWav(const PcmClip& clip, const std::string& path, std::string* error = nullptr);

}  // namespace bs::art
