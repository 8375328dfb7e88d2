// Files the browser page ships beside the game, made by the game's own code at build time:
// the glyph field baked from the installed font (so the page carries no TrueType file), the
// sprite atlas (so the page does not paint it before its first frame: its regions in BAKED_DIR,
// its pixels bare in ATLAS_PIXELS, which the build compresses for the page to inflate) and
// the home-screen icons. Usage: bankshot_site_assets BAKED_DIR ICON_DIR ATLAS_PIXELS
#include <cstdio>
#include <string>

#include "art/atlas.h"
#include "art/dump.h"
#include "art/icon.h"
#include "platform/render/atlas_file.h"
#include "platform/render/font.h"
#include "platform/render/png.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bankshot_site_assets BAKED_DIR ICON_DIR ATLAS_PIXELS\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/", icons = std::string(argv[2]) + "/";
  std::string error;
  bs::Font font;
  if (!font.Load(bs::art::kGameFontPath, &error) || !font.SaveBaked(dir + "font.bin", &error)) {
    std::fprintf(stderr, "bankshot_site_assets: %s\n", error.c_str());
    return 1;
  }
  const bs::Atlas atlas = bs::art::BuildGameAtlas();
  if (!bs::SaveAtlasPixels(atlas, argv[3], dir + "atlas.json", &error)) {
    std::fprintf(stderr, "bankshot_site_assets: %s\n", error.c_str());
    return 1;
  }
  for (int size : {192, 512}) {
    const std::string path = icons + "icon-" + std::to_string(size) + ".png";
    if (!bs::WriteRgbaPng(size, size, bs::art::DrawIcon(atlas, size).data(), path, &error)) {
      std::fprintf(stderr, "bankshot_site_assets: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
