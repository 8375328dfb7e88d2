// An atlas kept in files, for players that load it made rather than make it at start (the
// browser page ships the game's atlas made at build time): the image as a PNG or as its
// pixels, the regions as JSON.
#pragma once

#include <string>

#include "platform/render/atlas.h"

namespace bs {

bool SaveAtlas(const Atlas& atlas, const std::string& pngPath, const std::string& regionsPath,
               std::string* error);
// False with the file and the fault; `out` is left as it was.
bool LoadAtlas(const std::string& pngPath, const std::string& regionsPath, Atlas* out,
               std::string* error);

// The same with the image as its bare pixels, RGBA row by row, for a page that inflates them
// in the browser: the file holds the pixels, or a zlib stream of them.
bool SaveAtlasPixels(const Atlas& atlas, const std::string& pixelsPath,
                     const std::string& regionsPath, std::string* error);
bool LoadAtlasPixels(const std::string& pixelsPath, const std::string& regionsPath, Atlas* out,
                     std::string* error);

}  // namespace bs
