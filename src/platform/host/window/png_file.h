#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bs {

// RGBA, top row first. False with a message naming the file.
bool WriteRgbaPng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba,
                  std::string* error);

}  // namespace bs
