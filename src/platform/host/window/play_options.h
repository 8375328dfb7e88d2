#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/storage/pref_store.h"

namespace bs {

// `bankshot play` options (docs/window.md).
struct PlayOptions {
  std::string scene;  // name or build index; "" = build index 0, the loader
  std::string dataDir;
  bool haveDataDir = false;
  uint64_t seed = 0;
  bool haveSeed = false;
  std::string screenshot;  // PNG to write after `after` seconds of game time, then exit
  double after = -1;
  // Seconds of play after the first frame is shown, then quit as the close button does
  // (start-up and memory are measured so); 0 quits right after it.
  double quitAfter = -1;
  std::string input;   // an input script to play instead of the mouse
  std::string record;  // where to write the inputs of this game, in the same format
  std::string network;
  bool debugLines = false;
  bool fullscreen = false;
  int width = 1280, height = 720;
  // Not from the command line: what a host that keeps the data folder elsewhere (the page)
  // found reading it back (HeadlessOptions has the same).
  SaveProblem savedGameUnread;
  std::vector<SaveProblem> savedGameSetAside;

  // Scripted runs step 1/60 s frames so they come out the same every time.
  bool FixedStep() const { return !screenshot.empty() || !input.empty(); }
};

inline constexpr double kScriptedFrameDt = 1.0 / 60.0;

// Empty when the arguments are good, "help" for --help, else what is wrong.
std::string ParsePlayArgs(int argc, char** argv, PlayOptions* out);

extern const char* kPlayUsage;

}  // namespace bs
