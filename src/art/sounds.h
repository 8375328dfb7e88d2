// The game's sound effects and music, synthesized at start-up from
// oscillators, noise and filters. Plain PCM; the mixer uploads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bs::art {

struct PcmClip {
  std::string name;
  int sampleRate = 44100;
  int channels = 1;              // samples are interleaved when 2
  std::vector<int16_t> samples;  // frames * channels

  float Seconds() const;
};

// Every sound effect, same bytes on every call: shot, enemy_shot, ricochet,
// hit, death_player, death_enemy1..3, ammo, medal, tick, extra_ricochet,
// button, win, lose.
std::vector<PcmClip> BuildGameSounds();

// The background track, named "music": stereo, made to loop with no seam.
PcmClip BuildMusicLoop();

// The clip of that name, or null.
const PcmClip* FindClip(const std::vector<PcmClip>& clips, const std::string& name);

// 16-bit PCM WAV, for listening to a clip outside the game.
bool WriteWav(const PcmClip& clip, const std::string& path, std::string* error = nullptr);

}  // namespace bs::art
