// What a window or a page shows and plays is made by the game; the engine only
// draws and mixes it. The makers may run beside the main loop, so none of them
// touches the world.
#pragma once

#include <functional>
#include <string>

#include "platform/audio/sound_bank.h"
#include "platform/render/atlas.h"
#include "platform/render/font.h"

namespace bs {

struct ArtMakers {
  std::function<Atlas()> atlas;
  // False with a line saying why; text then does not show.
  std::function<bool(Font&, std::string*)> font;
  std::function<SoundBank()> effects;
  std::function<PcmClip()> music;  // the looping background track, named "music"
};

}  // namespace bs
