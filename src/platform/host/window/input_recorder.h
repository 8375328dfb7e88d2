#pragma once
#include <string>
#include <vector>

#include "platform/input/pointer.h"
#include "platform/input/scripted_pointer.h"

namespace bs {

// Writes what a person does with the pointer as an input script (docs/sim.md), so a game
// played in a window can be replayed headless. Positions are turned into the script's
// 1920 x 1080 screen through the letterboxed view, so the same world points are hit
// whatever the window's shape.
class InputRecorder {
 public:
  InputRecorder(std::string path, std::string comment)
      : path_(std::move(path)), comment_(std::move(comment)) {}

  // The pointer as the frame ending at `time` sees it.
  void Observe(double time, const PointerState& pointer);
  const std::vector<InputEvent>& events() const { return events_; }
  // The whole script, written atomically. False with the reason.
  bool Write(std::string* error) const;
  std::string ScriptText() const;

 private:
  std::string path_, comment_;
  std::vector<InputEvent> events_;
  Vec2 last_{-1e9f, -1e9f};
};

}  // namespace bs
