#pragma once
#include <string>
#include <vector>

namespace bs {

struct SceneInfo {
  int buildIndex = -1;
  std::string name;
};

struct SceneEntry {
  int buildIndex = -1;
  std::string name;
  std::string file;  // relative to the content folder
};

// Build index -> scene file and name, read from content/scenes.json.
class SceneList {
 public:
  std::vector<SceneEntry> entries;
  const SceneEntry* ByIndex(int buildIndex) const;
  const SceneEntry* ByName(const std::string& name) const;
};

}  // namespace bs
