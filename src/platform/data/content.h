#pragma once
#include <string>

#include "platform/core/scene.h"
#include "platform/data/assets.h"

namespace bs {

class World;

// content/scenes.json: [{"index": 0, "name": "Loader", "file": "scenes/loader.json"}, ...].
bool LoadSceneList(const std::string& contentDir, SceneList* out, std::string* error);

// content/clips.json: [{"name": "shot", "length": 0.3}, ...]; the null mixer plays a clip
// for its length in game time, so the length is all the headless host needs of it.
bool LoadClipList(const std::string& contentDir, Assets* assets, std::string* error);

// Scene list, clips and the animation controllers of content/animations/ (when there is
// such a folder) into the world, and the JSON scene loader installed.
bool LoadContent(World& world, const std::string& contentDir, std::string* error);

}  // namespace bs
