// The bankshot binary: the game in a window, and the headless tools.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/art_dump_command.h"
#include "app/game_art.h"
#include "app/level_tools_command.h"
#include "app/editor_prover.h"
#include "app/link_command.h"
#include "leveltools/parallel.h"
#include "app/sim_command.h"

#if defined(BANKSHOT_HAS_WINDOW) && __has_include("platform/host/window/window_host.h")
#include "platform/host/window/window_host.h"
#define BANKSHOT_RUN_WINDOW 1
#endif

namespace {

const char* kUsage =
    "usage: bankshot [play]            play the game in a window\n"
    "       bankshot play --link LINK  play a shared level, or watch a replay, from its link\n"
    "       bankshot sim SCENE [...]   run a scene headless and dump its state (docs/sim.md)\n"
    "       bankshot sim --list-components\n"
    "       bankshot solve LEVEL [...] search for the best win of a level (docs/level-tools.md)\n"
    "       bankshot check [LEVEL...]  prove levels sound with their stored solutions\n"
    "       bankshot picture LEVEL OUT.png [...]  draw a level with its solution's paths\n"
    "       bankshot link encode|decode ...  a level and its proof as a link, and back\n"
    "       bankshot art-dump DIR      write the sprites, glyphs and sounds to files\n"
    "       bankshot --help\n"
    "BANKSHOT_CONTENT_DIR (environment) picks another content folder, BANKSHOT_BAKED_DIR\n"
    "another folder of the sprites and glyphs made at build time.\n";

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

int Play(int argc, char** argv) {
#ifdef BANKSHOT_RUN_WINDOW
  std::vector<std::string> args(argv, argv + argc);
  if (std::find(args.begin(), args.end(), "--link") != args.end()) {
    // A shared level or a replay: its files live as long as the window.
    LinkFiles files;
    std::vector<std::string> with;
    std::string err, verdict;
    if (!PlayArgsForLink(args, ContentDir(), &with, &files, &verdict, &err))
      return std::cerr << "bankshot play: " << err << "\n", 1;
    std::cerr << "bankshot play: shared " << (verdict == "replay" ? "replay" : "level " + verdict)
              << "\n";
    std::vector<char*> v;
    for (std::string& a : with) v.push_back(a.data());
    return bs::RunWindow(static_cast<int>(v.size()), v.data(), ContentDir(), RegisterAllComponents,
                         bs::GameArtMakers(BakedDir()),
                         [&files](bs::HeadlessHost& host) { KeepSharedLevel(host, files); });
  }
  return bs::RunWindow(argc, argv, ContentDir(), RegisterAllComponents, bs::GameArtMakers(BakedDir()),
                       [](bs::HeadlessHost& host) { KeepSharedLevel(host, LinkFiles{}); });
#else
  std::cout << "no window host in this build; running the headless demo scene\n";
  return RunHeadlessDemo(ContentDir());
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // The editor's Prove: beside the window's frames; in the frame that asks in the sim, whose
  // runs are the same every time.
  const bool window = argc < 2 || std::strcmp(argv[1], "play") == 0;
  Editor::SetContentDir(ContentDir());
  Editor::SetProver(
      [window](const links::Level& l, const std::function<void(long)>& tried) {
        return ProveEditedLevel(ContentDir(), l, tried, window ? lt::DefaultJobs() : 1);
      },
      window);
  // The window shows a link it makes here (the sim's standard output is its dump).
  if (window)
    Editor::SetSharer([](const std::string& link) { std::cout << "bankshot play: shared link: " << link << std::endl; });
  if (argc < 2) return Play(0, nullptr);
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "play") return Play(argc - 2, argv + 2);
  if (command == "sim") return RunSimCommand(argc - 2, argv + 2, ContentDir());
  if (command == "solve") return RunSolveCommand(argc - 2, argv + 2, ContentDir());
  if (command == "check") return RunCheckCommand(argc - 2, argv + 2, ContentDir());
  if (command == "picture") return RunPictureCommand(argc - 2, argv + 2, ContentDir());
  if (command == "link") return RunLinkCommand(argc - 2, argv + 2, ContentDir());
  if (command == "art-dump") return RunArtDumpCommand(argc - 2, argv + 2);
  std::cerr << "bankshot: unknown command \"" << command << "\"\n" << kUsage;
  return 2;
}
