#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "leveltools/level_run.h"
#include "leveltools/solution.h"

namespace lt {

// RGBA pixels, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

struct PictureResult {
  Picture picture;
  std::vector<BulletPath> paths;  // the solution's bullets, in world units
  bs::Vec2 toPixel(bs::Vec2 world) const;  // world point to picture pixel, y down
  bs::Vec2 centre{}, scale{}, origin{};
  std::string error;
};

// The level at its first frame, drawn by the game's own frame builder on the CPU, with the
// bullets of `solution` (when given) over it: a line per bullet, rings at its bounces,
// crosses at its kills.
PictureResult DrawLevel(const std::string& contentDir, const LevelRef& level,
                        const Solution* solution, int width, int height);

// Pictures of many levels side by side, each under its number.
Picture DrawSheet(const std::string& contentDir, const std::vector<LevelRef>& levels, int jobs,
                  std::string* error);

bool SavePicture(const Picture& p, const std::string& path, std::string* error);

}  // namespace lt
