/*
 * Checks that the buffer holds exactly four bytes for each pixel before the renderer's PNG writer
 * gets a bare pointer to it.
 */
#include "platform/host/window/png_file.h"

#include "platform/render/png.h"

namespace bs {

bool WriteRgbaPng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba,
                  std::string* error) {
  if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * h * 4) {
    if (error) *error = "no image to write to " + path;
    return false;
  }
  return bs::WriteRgbaPng(w, h, rgba.data(), path, error);
}

}  // namespace bs
