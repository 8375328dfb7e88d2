// The game's sound effects and music, synthesized at start-up from
// oscillators, noise and filters into the engine's PCM clips.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sound_bank.h"

namespace bs::art {

// Every sound effect, same bytes on every call: shot, enemy_shot, ricochet,
// hit, death_player, death_enemy1..3, ammo, medal, tick, extra_ricochet,
// button, win, lose.
SoundBank BuildGameSounds();
// The same, one maker per clip, for hosts that spread the work over frames.
std::vector<std::function<PcmClip()>> GameSoundMakers();

// The background track, named "music": stereo, made to loop with no seam.
PcmClip BuildMusicLoop();

// The music in slices of work (drums, bass, the pad bar by bar, arpeggio, mix-down): Step
// does the next and says whether more is left; Take then gives the clip, the same as
// BuildMusicLoop.
class MusicBuilder {
 public:
  MusicBuilder();
  ~MusicBuilder();
  bool Step();
  PcmClip Take() { return std::move(clip_); }

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  int stage_ = 0;
  PcmClip clip_;
};

// 16-bit PCM WAV, for listening to a clip outside the game.
bool WriteWav(const PcmClip& clip, const std::string& path, std::string* error = nullptr);

}  // namespace bs::art
