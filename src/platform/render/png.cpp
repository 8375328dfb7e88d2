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
#include "platform/render/zlib_stream.h"
#include "platform/storage/file_write.h"

namespace bs {

namespace {

bool Write(int width, int height, int channels, const uint8_t* pixels, const std::string& path,
           std::string* error) {
  if (width <= 0 || height <= 0 || !pixels) {
    if (error) *error = "image is empty, not writing " + path;
    return false;
  }
  // Encoded in memory and written with every error checked: stb's own file writer does not
  // notice a full disk, and leaves an empty picture behind as if all went well.
  std::string png;
  const auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &png, width, height, channels, pixels, width * channels) ||
      png.empty()) {
    if (error) *error = path + ": could not encode the PNG";
    return false;
  }
  return WriteWholeFile(path, png, error);
}

}  // namespace

std::string ZlibCompress(std::string_view bytes) {
  int len = 0;
  // Quality is the length of the match chains searched: links are short, so search long.
  unsigned char* z = stbi_zlib_compress(
      reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())),
      static_cast<int>(bytes.size()), &len, 32);
  std::string out;
  if (z) out.assign(reinterpret_cast<const char*>(z), static_cast<size_t>(len));
  STBIW_FREE(z);
  return out;
}

bool WriteRgbaPng(int width, int height, const uint8_t* rgba, const std::string& path,
                  std::string* error) {
  return Write(width, height, 4, rgba, path, error);
}

bool WriteGreyPng(int width, int height, const uint8_t* pixels, const std::string& path,
                  std::string* error) {
  return Write(width, height, 1, pixels, path, error);
}

}  // namespace bs
