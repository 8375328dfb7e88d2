// The only place the art library compiles the PNG writer; static linkage keeps
// its symbols from meeting another copy elsewhere in the program.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>

#include "art/atlas.h"
#include "art/atlas_pack.h"

namespace bs::art {

bool WriteRgbaPng(int width, int height, const uint8_t* rgba, const std::string& path,
                  std::string* error) {
  if (width <= 0 || height <= 0 || !rgba) {
    if (error) *error = "image is empty, not writing " + path;
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4)) {
    if (error) *error = "could not write PNG to " + path;
    return false;
  }
  return true;
}

bool WritePng(const Atlas& atlas, const std::string& path, std::string* error) {
  if (atlas.rgba.size() != static_cast<size_t>(std::max(atlas.width, 0)) *
                               std::max(atlas.height, 0) * 4) {
    if (error) *error = "atlas image is empty or malformed, not writing " + path;
    return false;
  }
  return WriteRgbaPng(atlas.width, atlas.height, atlas.rgba.data(), path, error);
}

bool WriteGreyPng(int width, int height, const uint8_t* pixels, const std::string& path,
                  std::string* error) {
  if (width <= 0 || height <= 0 || !pixels) {
    if (error) *error = "image is empty, not writing " + path;
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 1, pixels, width)) {
    if (error) *error = "could not write PNG to " + path;
    return false;
  }
  return true;
}

}  // namespace bs::art
