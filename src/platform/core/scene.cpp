/*
 * Scans the entry list from the front, so the first match wins and a miss gives null.
 */
#include "platform/core/scene.h"

namespace bs {

const SceneEntry* SceneList::ByIndex(int buildIndex) const {
  for (const auto& e : entries)
    if (e.buildIndex == buildIndex) return &e;
  return nullptr;
}

const SceneEntry* SceneList::ByName(const std::string& name) const {
  for (const auto& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace bs
