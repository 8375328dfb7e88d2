// The game's icon for a phone's home screen: the gunman taking aim, cut from the game's own
// atlas, on the floor's slate.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/atlas.h"

namespace bs::art {

// A size x size RGBA image, top row first, opaque (home screens fill transparent corners
// with colours of their own).
std::vector<uint8_t> DrawIcon(const Atlas& atlas, int size);

}  // namespace bs::art
