// Writes everything the art library makes to files, for a look or a listen.
#pragma once

#include <string>

namespace bs::art {

inline constexpr const char* kGameFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Into an existing `directory`: atlas.png, font.png (the glyph distance
// field), one <name>.wav per sound effect and music.wav. Stops at the first
// file it cannot write and says which.
bool DumpArt(const std::string& directory, std::string* error,
             const std::string& fontPath = kGameFontPath);

}  // namespace bs::art
