// What a window or a page shows and plays is made by the game; the engine only
// draws and mixes it. The makers may run beside the main loop, so none of them
// touches the world.
#pragma once

#include <functional>
#include <string>

#include "platform/audio/pcm_stream.h"
#include "platform/audio/sound_bank.h"
#include "platform/render/atlas.h"
#include "platform/render/font.h"

namespace bs {

// Sound is made in slices, so a host without threads can spread it over frames: each call
// does one slice, appends the clips it finished to `out`, and says whether more is left.
using SoundWork = std::function<bool(SoundBank& out)>;

struct ArtMakers {
  std::function<Atlas()> atlas;
  // False with a line saying why; text then does not show.
  std::function<bool(Font&, std::string*)> font;
  // A fresh piece of work for every session: every effect.
  std::function<SoundWork()> sounds;
  // The clip "music" is streamed: the track of a scene's build index, opened as it starts.
  std::function<std::unique_ptr<PcmStream>(int track)> music;
  std::function<int(int buildIndex)> musicTrack;
};

}  // namespace bs
