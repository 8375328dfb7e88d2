// A sprite atlas: one RGBA image holding every sprite, with where each one
// sits. Plain CPU data; the renderer uploads it as one texture.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bs {

// Where one sprite sits in the atlas. x, y, w, h are pixels with y counted
// from the top row of the image; (u0, v0) is the sprite's top-left corner and
// (u1, v1) its bottom-right corner in texture coordinates, for an image
// uploaded top row first. The pivot is a fraction of the size measured from
// the sprite's bottom-left corner; its world size is w / pixelsPerUnit by
// h / pixelsPerUnit. A non-zero border is the inset, in pixels, of a 9-slice:
// corners keep their size and the middle stretches.
struct AtlasRegion {
  int x = 0, y = 0, w = 0, h = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float pivotX = 0.5f, pivotY = 0.5f;
  float pixelsPerUnit = 96;
  int border = 0;
};

// Colours are straight (not premultiplied) alpha; transparent pixels carry the
// colour of the nearest edge so bilinear filtering leaves no dark fringe.
struct Atlas {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, top row first
  std::map<std::string, AtlasRegion> regions;

  const AtlasRegion* Find(const std::string& name) const;
};

}  // namespace bs
