/*
 * Finds a sprite's region by exact name; an unknown name gives null, which callers must test for.
 */
#include "platform/render/atlas.h"

namespace bs {

const AtlasRegion* Atlas::Find(const std::string& name) const {
  auto it = regions.find(name);
  return it == regions.end() ? nullptr : &it->second;
}

}  // namespace bs
