// The game's sprites, glyphs and sounds, handed to a window or a page.
#pragma once

#include "platform/host/art_makers.h"

namespace bs {

// The sprites are painted and the sounds synthesised by the art library; the glyphs are
// baked from the installed font. With `bakedDir` (the browser page), the atlas and the
// glyphs are read as bankshot_site_assets made them at build time: font.bin and atlas.json,
// and atlas.pixels as the page put it there (the pixels, or a zlib stream of them).
ArtMakers GameArtMakers(const std::string& bakedDir = "");

}  // namespace bs
