// The bankshot binary: the game in a window, and the headless tools.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "app/art_dump_command.h"
#include "app/game_art.h"
#include "app/level_tools_command.h"
#include "app/sim_command.h"

#if defined(BANKSHOT_HAS_WINDOW) && __has_include("platform/host/window/window_host.h")
#include "platform/host/window/window_host.h"
// Play tests this one macro, so the window path needs both the build's flag and the host header;
// lacking either, `bankshot play` runs the headless demo instead.
#define BANKSHOT_RUN_WINDOW 1
#endif

namespace {

const char* kUsage =
    "usage: bankshot [play]            play the game in a window\n"
    "       bankshot sim SCENE [...]   run a scene headless and dump its state (docs/sim.md)\n"
    "       bankshot sim --list-components\n"
    "       bankshot solve LEVEL [...] search for the best win of a level (docs/level-tools.md)\n"
    "       bankshot check [LEVEL...]  prove levels sound with their stored solutions\n"
    "       bankshot picture LEVEL OUT.png [...]  draw a level with its solution's paths\n"
    "       bankshot art-dump DIR      write the sprites, glyphs and sounds to files\n"
    "       bankshot --help\n"
    "BANKSHOT_CONTENT_DIR (environment) picks another content folder, BANKSHOT_BAKED_DIR\n"
    "another folder of the sprites and glyphs made at build time.\n";

// The environment wins over the folder compiled in through the macro of the same name. A variable
// that is set but empty counts as unset.
std::string ContentDir() {
  const char* env = std::getenv("BANKSHOT_CONTENT_DIR");
  if (env && *env) return env;
  return BANKSHOT_CONTENT_DIR;
}

#ifdef BANKSHOT_RUN_WINDOW
// The atlas and glyphs made at build time; when they are missing or damaged the game says
// so and paints and bakes them itself.
std::string BakedDir() {
#ifdef BANKSHOT_BAKED_DIR
  const char* env = std::getenv("BANKSHOT_BAKED_DIR");
  return env && *env ? env : BANKSHOT_BAKED_DIR;
#else
  return "";
#endif
}
#endif

// Receives only the arguments after "play". Without a window host they are ignored, and the exit
// code is that of the demo.
int Play(int argc, char** argv) {
#ifdef BANKSHOT_RUN_WINDOW
  return bs::RunWindow(argc, argv, ContentDir(), RegisterAllComponents,
                       bs::GameArtMakers(BakedDir()));
#else
  std::cout << "no window host in this build; running the headless demo scene\n";
  return RunHeadlessDemo(ContentDir());
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // Bare `bankshot` plays the game. The null argv goes with a count of 0, so whatever Play calls
  // must go by the count before reading an argument.
  if (argc < 2) return Play(0, nullptr);
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  // Each command gets its arguments without the program's name and its own: `bankshot sim Demo
  // --seed 7` reaches RunSimCommand with a count of 3 and "Demo" first. The count cannot go
  // negative, as fewer than two arguments returned above.
  if (command == "play") return Play(argc - 2, argv + 2);
  if (command == "sim") return RunSimCommand(argc - 2, argv + 2, ContentDir());
  if (command == "solve") return RunSolveCommand(argc - 2, argv + 2, ContentDir());
  if (command == "check") return RunCheckCommand(argc - 2, argv + 2, ContentDir());
  if (command == "picture") return RunPictureCommand(argc - 2, argv + 2, ContentDir());
  if (command == "art-dump") return RunArtDumpCommand(argc - 2, argv + 2);
  // A wrong command goes to stderr with exit code 2, the code `bankshot sim` also gives for a bad
  // command line.
  std::cerr << "bankshot: unknown command \"" << command << "\"\n" << kUsage;
  return 2;
}
