// The game's sprite atlas, drawn by code at start-up into the engine's atlas
// type, which the renderer uploads as one texture.
#pragma once

#include <string>

#include "platform/render/atlas.h"

namespace bs::art {

// Every sprite of the game. Same pixels on every call.
Atlas BuildGameAtlas();

// Writes the atlas image as a PNG, for looking at it.
bool WritePng(const Atlas& atlas, const std::string& path, std::string* error = nullptr);

}  // namespace bs::art
