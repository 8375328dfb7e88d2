// PNG files of images the engine holds: screenshots, atlases, glyph fields.
#pragma once

#include <cstdint>
#include <string>

namespace bs {

// RGBA, top row first. False with a message naming the file.
bool WriteRgbaPng(int width, int height, const uint8_t* rgba, const std::string& path,
                  std::string* error = nullptr);
// One channel, top row first.
bool WriteGreyPng(int width, int height, const uint8_t* pixels, const std::string& path,
                  std::string* error = nullptr);

}  // namespace bs
