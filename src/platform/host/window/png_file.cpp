// Static linkage keeps this copy of the PNG writer from meeting the art library's.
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

#include "platform/host/window/png_file.h"

namespace bs {

bool WriteRgbaPng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba,
                  std::string* error) {
  if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * h * 4) {
    if (error) *error = "no image to write to " + path;
    return false;
  }
  if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
    if (error) *error = path + ": cannot write the PNG";
    return false;
  }
  return true;
}

}  // namespace bs
