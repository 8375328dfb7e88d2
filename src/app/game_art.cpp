/*
 * Fills in the makers through which a window or page gets its atlas, font, sounds and music. With
 * no baked folder, sprites are painted and glyphs baked from the font. With one, both are read
 * from its files, and a failed read falls back to the first way, except for the glyphs in the
 * browser.
 */
#include "app/game_art.h"

#include <cstdio>
#include <memory>

#include "art/atlas.h"
#include "art/dump.h"
#include "art/sounds.h"
#include "platform/render/atlas_file.h"

namespace bs {

ArtMakers GameArtMakers(const std::string& bakedDir) {
  ArtMakers m;
  if (bakedDir.empty()) {
    m.atlas = art::BuildGameAtlas;
  } else {
    m.atlas = [bakedDir] {
      Atlas a;
      std::string error;
      if (LoadAtlasPixels(bakedDir + "/atlas.pixels", bakedDir + "/atlas.json", &a, &error))
        return a;
      std::fprintf(stderr, "bankshot: %s; painting the sprites instead\n", error.c_str());
      return art::BuildGameAtlas();
    };
  }
  m.font = [bakedDir](Font& f, std::string* error) {
    if (bakedDir.empty()) return f.Load(art::kGameFontPath, error);
    std::string why;
    if (f.LoadBaked(bakedDir + "/font.bin", &why)) return true;
      // The page has no font file to fall back on; the window has the installed one.
#ifdef __EMSCRIPTEN__
    if (error) *error = why;
    return false;
#else
    std::fprintf(stderr, "bankshot: %s; baking the glyphs from the font instead\n", why.c_str());
    // Starts again from an empty font, so nothing of the failed load carries over.
    f = Font{};
    return f.Load(art::kGameFontPath, error);
#endif
  };
  m.sounds = [] {
    auto effects = std::make_shared<std::vector<std::function<PcmClip()>>>(art::GameSoundMakers());
    size_t next = 0;
    // Makes one clip per call and returns false once the last is made.
    return SoundWork([effects, next](SoundBank& out) mutable {
      if (next < effects->size()) out.push_back((*effects)[next++]());
      return next < effects->size();
    });
  };
  m.music = art::OpenMusic;
  m.musicTrack = art::MusicTrackOf;
  return m;
}

}  // namespace bs
