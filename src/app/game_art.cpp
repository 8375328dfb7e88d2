#include "app/game_art.h"

#include <memory>

#include "art/atlas.h"
#include "art/dump.h"
#include "art/sounds.h"

namespace bs {

ArtMakers GameArtMakers(const std::string& bakedFont) {
  ArtMakers m;
  m.atlas = art::BuildGameAtlas;
  m.font = [bakedFont](Font& f, std::string* error) {
    return bakedFont.empty() ? f.Load(art::kGameFontPath, error) : f.LoadBaked(bakedFont, error);
  };
  m.sounds = [] {
    auto effects = std::make_shared<std::vector<std::function<PcmClip()>>>(art::GameSoundMakers());
    auto music = std::make_shared<art::MusicBuilder>();
    size_t next = 0;
    return SoundWork([effects, music, next](SoundBank& out) mutable {
      if (next < effects->size()) {
        out.push_back((*effects)[next++]());
        return true;
      }
      if (music->Step()) return true;
      out.push_back(music->Take());
      return false;
    });
  };
  return m;
}

}  // namespace bs
