/*
 * Runs a scene without a window and reports the state it ends in. RunSimCommand parses the command
 * line into SimArgs, turns that into host options, then loads content and scene, plays the input
 * script for the asked time and writes a JSON dump. RunHeadlessDemo takes a shorter path with
 * default options and prints a text summary. Both hand RegisterAllComponents to the host, so
 * scenes can name the same component types in either. Errors travel up as strings and become exit
 * code 1 for a failed run or 2 for a bad command line.
 */
#include "app/sim_command.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/register_game.h"
#include "platform/data/register_platform.h"
#include "platform/host/command_args.h"
#include "platform/host/demo_behaviours.h"
#include "platform/host/headless_dump.h"
#include "platform/host/headless_host.h"
#include "platform/input/scripted_pointer.h"
#include "platform/services/log.h"
#include "platform/storage/file_write.h"
#include "platform/storage/user_data_dir.h"
#include "platform/storage/pref_store.h"

void RegisterAllComponents(bs::Registry& registry) {
  bs::RegisterPlatformComponents(registry);
  RegisterGameComponents(registry);
  bs::RegisterDemoComponents(registry);
}

namespace {

// Hands the code back so that a caller can report and leave in one statement, `return
// Fail(error)`.
int Fail(const std::string& message, int code = 1) {
  std::cerr << "bankshot sim: " << message << "\n";
  return code;
}

bool ParseNumber(const std::string& s, double* out) { return bs::ParseNumberArg(s, out); }
bool ParseSeed(const std::string& s, uint64_t* out) { return bs::ParseSeedArg(s, out); }

// Ten minutes of game time: a level is played in well under that, and at the smallest frame
// time it is still only 600,000 frames.
constexpr double kMaxSimSeconds = 600;

// The initial values are the defaults of a plain `bankshot sim SCENE`: 5 seconds in steps of 0.02,
// about 250 frames, dumped to stdout. haveSeed is kept apart from seed because 0 is a seed one may
// ask for.
struct SimArgs {
  std::string scene;
  std::string input;
  std::string dump = "-";
  std::string dataDir;
  std::string network;
  bool haveDataDir = false;
  bool haveSeed = false;
  bool listComponents = false;
  bool echoLog = false;
  uint64_t seed = 0;
  double seconds = 5;
  double frameDt = 0.02;
};

const char* kSimUsage =
    "usage: bankshot sim SCENE [--input FILE] [--seconds S] [--frame-dt S] [--seed N]\n"
    "                          [--data-dir DIR] [--dump FILE|-] [--content DIR]\n"
    "                          [--network none|carrier|local|auto] [--echo-log]\n"
    "       bankshot sim --list-components\n";

// Empty on success, else what is wrong with the command line.
std::string ParseSimArgs(int argc, char** argv, SimArgs* a, std::string* contentDir) {
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as the option's value and moves i past it, so the loop does not read
    // it again as an option or scene. It is taken whatever it looks like, which lets `--dump -`
    // work. As the last argument an option has no value, and this returns false.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--list-components") {
      a->listComponents = true;
    } else if (arg == "--echo-log") {
      a->echoLog = true;
    } else if (arg == "--input") {
      if (!value(&a->input)) return "--input needs a file";
    } else if (arg == "--dump") {
      if (!value(&a->dump)) return "--dump needs a file or -";
    } else if (arg == "--content") {
      if (!value(contentDir)) return "--content needs a folder";
    } else if (arg == "--data-dir") {
      // An empty folder name is refused too, so haveDataDir is set only along with a name.
      if (!value(&a->dataDir) || a->dataDir.empty()) return "--data-dir needs a folder";
      a->haveDataDir = true;
    } else if (arg == "--network") {
      if (!value(&a->network) || (a->network != "none" && a->network != "carrier" &&
                                  a->network != "local" && a->network != "auto"))
        return "--network needs none, carrier, local or auto";
    } else if (arg == "--seed") {
      if (!value(&v) || !ParseSeed(v, &a->seed)) return "--seed needs a whole number from 0";
      a->haveSeed = true;
    } else if (arg == "--seconds") {
      if (!value(&v) || !ParseNumber(v, &a->seconds) || a->seconds < 0 ||
          a->seconds > kMaxSimSeconds)
        return "--seconds needs a number of seconds from 0 to 600";
    } else if (arg == "--frame-dt") {
      // Written as a negated >= so that a NaN, which fails every comparison, is refused as well.
      if (!value(&v) || !ParseNumber(v, &a->frameDt) || !(a->frameDt >= 0.001) || a->frameDt > 1)
        return "--frame-dt needs seconds from 0.001 to 1";
    } else if (arg == "--help" || arg == "-h") {
      // Not an error but a marker, which RunSimCommand tells apart from real messages by its exact
      // text.
      return "help";
    } else if (!arg.empty() && arg[0] == '-') {
      // This comes after the known options and before the scene, so a lone "-" or a negative
      // number is reported here and not taken for a scene.
      return "unknown option " + arg;
    } else if (a->scene.empty()) {
      a->scene = arg;
    } else {
      return "one scene only (got \"" + a->scene + "\" and \"" + arg + "\")";
    }
  }
  // Checked only after the loop, so --list-components may stand anywhere on the line and needs no
  // scene.
  if (!a->listComponents && a->scene.empty()) return "which scene? give a name or build index";
  return "";
}

bool WriteDump(const bs::Json& dump, const std::string& where, std::string* error) {
  // Names and log lines may carry any bytes; the dump stays valid JSON whatever they hold.
  const std::string text = dump.dump(2, ' ', false, bs::Json::error_handler_t::replace) + "\n";
  if (where == "-") {
    // The comma expression first puts "the dump: " before the writer's message, then yields false
    // as the result.
    if (!bs::WriteStandardOutput(text, error)) return *error = "the dump: " + *error, false;
    return true;
  }
  if (!bs::WriteWholeFile(where, text, error)) return *error = "the dump: " + *error, false;
  return true;
}

}  // namespace

int RunSimCommand(int argc, char** argv, const std::string& defaultContentDir) {
  SimArgs a;
  std::string contentDir = defaultContentDir;
  const std::string bad = ParseSimArgs(argc, argv, &a, &contentDir);
  // Must come before the test for a non-empty message, which "help" would also meet. Asked-for
  // help goes to stdout with code 0, while a mistake prints the same usage to stderr with code 2.
  if (bad == "help") {
    std::cout << kSimUsage;
    return 0;
  }
  if (!bad.empty()) {
    std::cerr << "bankshot sim: " << bad << "\n" << kSimUsage;
    return 2;
  }

  bs::HeadlessOptions options;
  options.contentDir = contentDir;
  options.useFileStore = a.haveDataDir;
  options.dataDir = a.dataDir;
  options.frameDt = static_cast<float>(a.frameDt);
  options.echoLog = a.echoLog;
  // A run must not depend on the machine it runs on: the network is there unless asked.
  const char* envNetwork = std::getenv("BANKSHOT_NETWORK");
  // The --network option comes first, then a non-empty BANKSHOT_NETWORK; "local" is chosen only
  // when neither is given.
  options.network = !a.network.empty()          ? a.network
                    : envNetwork && *envNetwork ? std::string()
                                                : std::string("local");
  // Without --seed a run is new each time; the dump records the seed to replay it.
  options.seed =
      a.haveSeed
          ? a.seed
          : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());

  // Answered from a registry of its own before any host is made, so listing the types loads no
  // content or scene.
  if (a.listComponents) {
    bs::Registry registry;
    RegisterAllComponents(registry);
    std::string error;
    if (!bs::WriteStandardOutput(registry.Describe().dump(2) + "\n", &error)) return Fail(error);
    return 0;
  }

  std::vector<bs::InputEvent> events;
  std::string error;
  // Read before the host is built, so an unreadable script ends the command before any content is
  // loaded.
  if (!a.input.empty() && !bs::LoadInputScript(a.input, &events, &error)) return Fail(error);

  bs::HeadlessHost host(options, RegisterAllComponents);
  // A run that could not keep what it was asked to keep has not done its job.
  if (host.DataFolderInUse())
    return Fail(bs::UserDataDir(a.dataDir) +
                " is in use by another copy of the game (its lock is bankshot.lock); not run");
  if (!host.LoadContent(&error)) return Fail(error);
  if (!host.LoadScene(a.scene, &error)) return Fail(error);
  // The events are moved out and the vector is not used again. The host is given the script's
  // address, so the script has to stay alive through Run.
  bs::ScriptedPointer script(std::move(events));
  host.SetScript(&script);
  host.Run(a.seconds);
  host.Flush();
  if (!WriteDump(bs::DumpHost(host), a.dump, &error)) return Fail(error);
  // Looked at after the dump is written: a run whose progress was not saved still leaves its dump
  // to examine, but exits with 1.
  const bs::SaveProblem saving = host.SavingProblem();
  if (!saving.empty()) return Fail("progress could not be saved: " + saving.detail);
  return 0;
}

int RunHeadlessDemo(const std::string& contentDir) {
  bs::HeadlessOptions options;
  options.contentDir = contentDir;
  bs::HeadlessHost host(options, RegisterAllComponents);
  std::string error;
  // The scene is tried only once the content has loaded, so error holds the message of whichever
  // step failed.
  if (!host.LoadContent(&error) || !host.LoadScene("Demo", &error)) {
    std::cerr << "bankshot: " << error << "\n";
    return 1;
  }
  const double seconds = 4;
  const int frames = host.Run(seconds);
  bs::World& w = host.world();
  std::printf("demo scene \"%s\" (build index %d): %d frames, %.2f s of game time, %zu objects\n",
              w.ActiveScene().name.c_str(), w.ActiveScene().buildIndex, frames, w.NowPrecise(),
              w.objects().size());
  // Each lookup may come back null, and then its part of the line is left out: without a Ball
  // there is no line, without a DemoBall just the position. The counters are read by field name
  // through the component's type information.
  if (bs::Object* ball = w.FindByName("Ball")) {
    std::printf("ball at (%.2f, %.2f)", ball->Position().x, ball->Position().y);
    if (bs::Component* c = ball->GetComponentByTypeName("DemoBall"))
      for (const char* f : {"bounces", "triggerEnters", "boosts"})
        if (const bs::FieldInfo* info = c->type().FindField(f))
          std::printf(", %s %s", f, info->get(*c).dump().c_str());
    std::printf("\n");
  }
  // Levels other than Error are all printed as "info".
  for (const bs::LogLine& l : host.log().Lines())
    std::printf("[%s] %s\n", l.level == bs::LogLevel::Error ? "error" : "info", l.text.c_str());
  return 0;
}
