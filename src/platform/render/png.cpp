// The one place the program compiles the PNG writer; static linkage keeps its
// symbols from meeting another copy elsewhere.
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

#include "platform/render/png.h"

namespace bs {

namespace {

bool Write(int width, int height, int channels, const uint8_t* pixels, const std::string& path,
           std::string* error) {
  if (width <= 0 || height <= 0 || !pixels) {
    if (error) *error = "image is empty, not writing " + path;
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, channels, pixels, width * channels)) {
    if (error) *error = "could not write PNG to " + path;
    return false;
  }
  return true;
}

}  // namespace

bool WriteRgbaPng(int width, int height, const uint8_t* rgba, const std::string& path,
                  std::string* error) {
  return Write(width, height, 4, rgba, path, error);
}

bool WriteGreyPng(int width, int height, const uint8_t* pixels, const std::string& path,
                  std::string* error) {
  return Write(width, height, 1, pixels, path, error);
}

}  // namespace bs
