/*
 * Turns the words of a play command line into a PlayOptions, in one pass from left to right. The
 * first bad word ends the pass with a message, and fields set before it keep their new values. A
 * repeated option overwrites the earlier one, so the web host can put its own --data-dir in front
 * of the page's words. Rules between options are checked after the pass, so their order does not
 * matter.
 */
#include "platform/host/window/play_options.h"
#include "platform/host/command_args.h"

#include <cerrno>
#include <cstdlib>

namespace bs {

const char* kPlayUsage =
    "usage: bankshot play [--scene SCENE] [--data-dir DIR] [--seed N] [--record FILE]\n"
    "                     [--size WxH] [--fullscreen] [--debug-lines]\n"
    "                     [--network none|carrier|local|auto]\n"
    "       bankshot play --screenshot FILE --after S [--input FILE] [--scene SCENE] [...]\n"
    "       bankshot play --input FILE [...]    replay a script in the window\n"
    "       bankshot play --quit-after S [...]  quit S seconds after the first frame\n";

namespace {

bool ParseNumber(const std::string& s, double* out) { return bs::ParseNumberArg(s, out); }
bool ParseSeed(const std::string& s, uint64_t* out) { return bs::ParseSeedArg(s, out); }

bool ParseSize(const std::string& s, int* w, int* h) {
  const size_t x = s.find('x');
  if (x == std::string::npos) return false;
  double a = 0, b = 0;
  if (!ParseNumber(s.substr(0, x), &a) || !ParseNumber(s.substr(x + 1), &b)) return false;
  // The range test comes first so that int() is applied only to values that fit. 800x600 passes,
  // while 640.5x480 fails because 640.5 differs from 640.
  if (a < 64 || b < 64 || a > 8192 || b > 8192 || a != int(a) || b != int(b)) return false;
  *w = int(a);
  *h = int(b);
  return true;
}

}  // namespace

std::string ParsePlayArgs(int argc, char** argv, PlayOptions* o) {
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    // Stepping i here keeps the loop from reading the value as an option. The next word is taken
    // whatever it looks like: "--scene --seed" names a scene "--seed".
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return !out->empty();
    };
    std::string v;
    if (arg == "--scene") {
      if (!value(&o->scene)) return "--scene needs a scene name or build index";
    } else if (arg == "--data-dir") {
      if (!value(&o->dataDir)) return "--data-dir needs a folder";
      o->haveDataDir = true;
    } else if (arg == "--seed") {
      if (!value(&v) || !ParseSeed(v, &o->seed)) return "--seed needs a whole number from 0";
      // Tells a given seed 0 from the default 0; without it Open uses 1 for scripted runs and the
      // clock otherwise.
      o->haveSeed = true;
    } else if (arg == "--screenshot") {
      if (!value(&o->screenshot)) return "--screenshot needs a PNG file";
    } else if (arg == "--after") {
      // Negatives are refused because after = -1 means "not given" in the checks below; 0 counts
      // as given.
      if (!value(&v) || !ParseNumber(v, &o->after) || o->after < 0 || o->after > 3600)
        return "--after needs seconds of game time from 0 to 3600";
    } else if (arg == "--quit-after") {
      if (!value(&v) || !ParseNumber(v, &o->quitAfter) || o->quitAfter < 0 || o->quitAfter > 3600)
        return "--quit-after needs seconds from 0 to 3600";
    } else if (arg == "--input") {
      if (!value(&o->input)) return "--input needs a file";
    } else if (arg == "--record") {
      if (!value(&o->record)) return "--record needs a file";
    } else if (arg == "--network") {
      if (!value(&o->network) || (o->network != "none" && o->network != "carrier" &&
                                  o->network != "local" && o->network != "auto"))
        return "--network needs none, carrier, local or auto";
    } else if (arg == "--size") {
      if (!value(&v) || !ParseSize(v, &o->width, &o->height))
        return "--size needs WIDTHxHEIGHT in pixels, 64 to 8192 each";
    } else if (arg == "--debug-lines") {
      o->debugLines = true;
    } else if (arg == "--fullscreen") {
      o->fullscreen = true;
    } else if (arg == "--help" || arg == "-h") {
      // Returns before the closing checks, so callers must tell "help" from an error message.
      return "help";
    } else {
      return "unknown option \"" + arg + "\"";
    }
  }
  if (!o->screenshot.empty() && o->after < 0) return "--screenshot needs --after S";
  if (o->screenshot.empty() && o->after >= 0) return "--after goes with --screenshot FILE";
  if (!o->screenshot.empty() && o->quitAfter >= 0)
    return "--quit-after cannot go with --screenshot, which ends the game itself";
  if (!o->record.empty() && !o->input.empty())
    return "--record writes what a person plays; it cannot go with --input";
  return "";
}

}  // namespace bs
