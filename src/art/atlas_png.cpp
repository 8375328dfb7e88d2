/*
 * Saves an atlas as a PNG, but only if its buffer holds exactly four bytes per pixel for the
 * stated size, because the encoder receives a bare pointer.
 */
#include <algorithm>

#include "art/atlas.h"
#include "platform/render/png.h"

namespace bs::art {

bool WritePng(const Atlas& atlas, const std::string& path, std::string* error) {
  if (atlas.rgba.size() != static_cast<size_t>(std::max(atlas.width, 0)) *
                               std::max(atlas.height, 0) * 4) {
    if (error) *error = "atlas image is empty or malformed, not writing " + path;
    return false;
  }
  return WriteRgbaPng(atlas.width, atlas.height, atlas.rgba.data(), path, error);
}

}  // namespace bs::art
