#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"

namespace bs {

struct AnimatorController;

// Named content shared by every scene: sound clips and animation controllers.
class Assets {
 public:
  std::map<std::string, AudioClip> clips;
  std::map<std::string, std::shared_ptr<const AnimatorController>> controllers;

  const AudioClip* FindClip(const std::string& name) const {
    auto it = clips.find(name);
    return it == clips.end() ? nullptr : &it->second;
  }
  const AnimatorController* FindController(const std::string& name) const {
    auto it = controllers.find(name);
    return it == controllers.end() ? nullptr : it->second.get();
  }
};

}  // namespace bs
