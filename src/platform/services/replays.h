#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/input/scripted_pointer.h"

namespace bs {

class World;

// Plays a scene afresh on a world of its own, headless and from an empty store, with a
// scripted input, as `bankshot sim` would: the game's hints follow a stored solution's shot
// this way instead of guessing at it.
class Replays {
 public:
  virtual ~Replays() = default;
  // `watch` runs after every frame; returning false ends the run early. False with a line in
  // *error when the content or the scene cannot be had.
  virtual bool Run(int buildIndex, std::vector<InputEvent> events, double maxSeconds,
                   const std::function<bool(World&)>& watch, std::string* error) = 0;
  // A file of the game's content folder, by a path relative to it ("solutions/level07.json").
  virtual bool ReadContent(const std::string& relative, std::string* text,
                           std::string* error) = 0;
};

}  // namespace bs
