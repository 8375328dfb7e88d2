// Collects painted sprites and packs them into one atlas image.
#pragma once

#include <string>
#include <vector>

#include "art/atlas.h"
#include "art/paint.h"

namespace bs::art {

enum class Edge { kClamp, kWrap };

class AtlasBuilder {
 public:
  // Tileable sprites wrap their padding so neighbouring copies meet cleanly.
  void Add(const std::string& name, const Canvas& canvas, int border = 0, Edge edge = Edge::kClamp);
  // Fails (empty atlas) only if the sprites do not fit 2048 x 2048.
  Atlas Pack() const;

 private:
  struct Item {
    std::string name;
    int w, h, border;
    float ppu, pivotX, pivotY;
    Edge edge;
    std::vector<uint8_t> rgba;  // straight alpha, edge colours bled outwards
  };
  std::vector<Item> items_;
};

// Pixels of padding kept around every sprite.
inline constexpr int kAtlasPadding = 2;

}  // namespace bs::art
