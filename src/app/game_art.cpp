#include "app/game_art.h"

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
  m.effects = art::BuildGameSounds;
  m.music = art::BuildMusicLoop;
  return m;
}

}  // namespace bs
