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
    return bakedDir.empty() ? f.Load(art::kGameFontPath, error)
                            : f.LoadBaked(bakedDir + "/font.bin", error);
  };
  m.sounds = [] {
    auto effects = std::make_shared<std::vector<std::function<PcmClip()>>>(art::GameSoundMakers());
    size_t next = 0;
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
