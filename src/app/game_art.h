// The game's sprites, glyphs and sounds, handed to a window or a page.
#pragma once

#include "platform/host/art_makers.h"

namespace bs {

// The sprites are painted and the sounds synthesised by the art library; the glyphs are
// baked from the installed font, or read already baked from `bakedFont` when it is given.
ArtMakers GameArtMakers(const std::string& bakedFont = "");

}  // namespace bs
