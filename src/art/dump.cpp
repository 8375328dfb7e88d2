/*
 * Makes the atlas, glyph field and sounds and writes them into one folder, returning at the first
 * failure; files written before it stay.
 */
#include "art/dump.h"

#include "art/atlas.h"
#include "art/sounds.h"
#include "platform/render/font.h"
#include "platform/render/png.h"

namespace bs::art {

bool DumpArt(const std::string& directory, std::string* error, const std::string& fontPath) {
  // An empty directory stays empty, giving "atlas.png" in the current folder; adding a slash would
  // give "/atlas.png" in the root.
  std::string dir = directory.empty() || directory.back() == '/' ? directory : directory + "/";
  if (!WritePng(BuildGameAtlas(), dir + "atlas.png", error)) return false;
  Font font;
  if (!font.Load(fontPath, error)) return false;
  if (!WriteGreyPng(font.atlasWidth, font.atlasHeight, font.sdf.data(), dir + "font.png", error))
    return false;
  std::vector<PcmClip> clips = BuildGameSounds();
  clips.push_back(MusicExcerpt(0, 30));  // the menus' first half minute, as music.wav
  for (const PcmClip& clip : clips)
    if (!WriteWav(clip, dir + clip.name + ".wav", error)) return false;
  return true;
}

}  // namespace bs::art
