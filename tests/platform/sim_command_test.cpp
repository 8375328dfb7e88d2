/*
 * Runs the built game binary as a separate process and checks its exit code, standard output and
 * standard error. A good sim run prints one JSON dump of the scene, preferences and log, which the
 * helpers parse and search by object path and component type. The fault tests expect a non-zero
 * exit and a message that names the cause. Input scripts, content folders and data folders are
 * written to scratch space first, because the binary sees them only through its arguments.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#include "app/register_game.h"
#include "data_test_support.h"
#include "platform/host/demo_behaviours.h"
#include "platform/storage/data_folder_lock.h"
#include "support/run_command.h"
#include "support/scratch.h"

namespace bs::datatest {
namespace {

using Result = bs::test::CommandRun;

using bs::test::Slurp;

// Runs the real binary, as a player or a script would.
Result Bankshot(const std::string& args, const std::string& env = "") {
  // The pieces form one shell command line: env is a NAME=value prefix, and args goes in unquoted,
  // so a caller must quote anything with spaces or odd bytes itself.
  return bs::test::RunCommand(env + " " + BANKSHOT_BINARY + " " + args,
                              bs::test::Scratch() + "/bankshot-sim");
}

Json Parse(const std::string& text) {
  // The false turns exceptions off: bad JSON comes back as a discarded value, and the check below
  // reports the start of the text.
  Json j = Json::parse(text, nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << text.substr(0, 400);
  return j;
}

// Returns the first object with that path, or null. The pointer leads into dump, so dump must
// outlive it and stay unchanged.
const Json* FindObject(const Json& dump, const std::string& path) {
  for (const Json& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

// Works like FindObject, one level down: the result points into the object passed in, and null
// means it has no component of that type.
const Json* FindComponent(const Json& object, const std::string& type) {
  for (const Json& c : object["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

std::string WriteTemp(const std::string& name, const std::string& text) {
  const std::string p = bs::test::Scratch() + "/" + name;
  // The unnamed stream closes at the end of this statement, so the file is complete before its
  // path is handed to a command.
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

TEST(Sim, DumpsSceneObjectsFieldsPrefsAndLog) {
  Result r = Bankshot("sim Demo --seed 3 --seconds 2");
  ASSERT_EQ(r.code, 0) << r.err;
  Json d = Parse(r.out);
  EXPECT_EQ(d["scene"], (Json{{"index", 100}, {"name", "Demo"}}));
  EXPECT_EQ(d["time"], 2.0);
  // 100 frames in 2 seconds means a default step of 0.02 s.
  EXPECT_EQ(d["frames"], 100);
  EXPECT_EQ(d["quitRequested"], false);
  EXPECT_EQ(d["seed"], 3);
  const Json* ball = FindObject(d, "Ball");
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ((*ball)["active"], true);
  EXPECT_EQ((*ball)["position"].size(), 3u);
  const Json* demo = FindComponent(*ball, "DemoBall");
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ((*demo)["fields"]["boosts"], 1);         // the delayed call at 1.5 s ran once
  EXPECT_GE((*demo)["fields"]["bounces"], 1);        // it met a wall
  EXPECT_GE((*demo)["fields"]["triggerEnters"], 1);  // and crossed the gate
  EXPECT_EQ((*demo)["fields"]["startVelocity"], Json::array({6, 2}));  // floats kept short
  const Json* rb = FindComponent(*ball, "Rigidbody");
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ((*rb)["fields"]["bodyType"], "dynamic");
  // Compares the whole log, so one extra line from the scene would fail here too.
  EXPECT_EQ(d["log"], Json::array({{{"level", "info"}, {"text", "demo: boost"}}}));
  EXPECT_EQ(d["prefs"], (Json{{"ints", Json::object()}, {"floats", Json::object()}}));
}

TEST(Sim, InputScriptDrivesPointerAndWidgets) {
  // The ball starts at (0, 1): a tap there in the first frame presses it.
  const std::string input = WriteTemp("sim-input.json", R"({"events": [
      {"t": 0, "type": "tap", "world": [0, 1]},
      {"t": 0.5, "type": "click", "path": "Canvas/Reverse"},
      {"t": 0.6, "type": "click", "path": "Canvas/Missing"}]})");
  Result r = Bankshot("sim 100 --seed 1 --seconds 1 --input " + input);
  ASSERT_EQ(r.code, 0) << r.err;
  Json d = Parse(r.out);
  const Json* demo = FindComponent(*FindObject(d, "Ball"), "DemoBall");
  EXPECT_EQ((*demo)["fields"]["presses"], 1);
  EXPECT_EQ((*demo)["fields"]["reversals"], 1);
  EXPECT_EQ(d["log"][0], (Json{{"level", "info"}, {"text", "demo: reverse"}}));
  // A click on a missing object does not stop the run or change its exit code; it is listed in the
  // dump with the script time at which it happened.
  EXPECT_EQ(d["scriptProblems"],
            Json::array({"0.600 s: click \"Canvas/Missing\": no such object"}));
}

TEST(Sim, SameSeedSameRunOtherSeedOtherRun) {
  const std::string a = Bankshot("sim Demo --seconds 1 --seed 42").out;
  const std::string b = Bankshot("sim Demo --seconds 1 --seed 42").out;
  const std::string c = Bankshot("sim Demo --seconds 1 --seed 43").out;
  ASSERT_FALSE(a.empty());
  // The same seed must give the same dump, character for character.
  EXPECT_EQ(a, b);
  Json ja = Parse(a), jc = Parse(c);
  // The dump records its own seed, so comparing whole texts would prove nothing here. The ball's
  // position shows that the run itself differed.
  EXPECT_NE((*FindObject(ja, "Ball"))["position"], (*FindObject(jc, "Ball"))["position"]);
}

TEST(Sim, DataDirChoosesTheFileStoreAndOnlyThen) {
  const std::string data = bs::test::Scratch() + "/bankshot-sim-data";
  std::filesystem::create_directories(data);
  std::ofstream(data + "/prefs.json")
      << R"({"ints": {"level1": 3}, "floats": {"SoundVolume": 0.5}})";
  // Even with the player's folder named by the environment, a plain sim keeps away from it.
  Result plain = Bankshot("sim Demo --seconds 0.1 --seed 1", "BANKSHOT_DATA_DIR=" + data);
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(Parse(plain.out)["prefs"]["ints"], Json::object());
  // The same folder given as an option is read, and the values stored above come back in the dump.
  Result withDir = Bankshot("sim Demo --seconds 0.1 --seed 1 --data-dir " + data);
  ASSERT_EQ(withDir.code, 0) << withDir.err;
  Json prefs = Parse(withDir.out)["prefs"];
  EXPECT_EQ(prefs["ints"], (Json{{"level1", 3}}));
  EXPECT_EQ(prefs["floats"], (Json{{"SoundVolume", 0.5}}));
}

TEST(Sim, DumpToFile) {
  const std::string out = bs::test::Scratch() + "/bankshot-sim-dump.json";
  // Removes any dump left by an earlier run, which could otherwise pass for this one's.
  std::remove(out.c_str());
  Result r = Bankshot("sim Demo --seconds 0.2 --frame-dt 0.05 --seed 2 --dump " + out);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.empty());
  Json d = Parse(Slurp(out));
  // 0.2 s in steps of 0.05 s makes 4 frames.
  EXPECT_EQ(d["frames"], 4);
}

TEST(Sim, ListComponentsNamesEveryRegisteredType) {
  Result r = Bankshot("sim --list-components");
  ASSERT_EQ(r.code, 0) << r.err;
  Json list = Parse(r.out);
  ASSERT_TRUE(list.is_array());
  Registry reg;
  // The binary's list must match these three registrations together. A new group of components
  // registered there has to be added here as well.
  RegisterPlatformComponents(reg);
  RegisterGameComponents(reg);
  RegisterDemoComponents(reg);
  std::set<std::string> listed, registered;
  for (const Json& t : list) listed.insert(t["name"].get<std::string>());
  for (const auto& t : reg.types()) registered.insert(t->name);
  // Comparing sets catches both a missing and an unexpected type, but not a name listed twice.
  EXPECT_EQ(listed, registered);
  for (const Json& t : list) {
    if (t["name"] != "Button") continue;
    // The quotes are part of the search, so a longer name that merely contains Click does not
    // match.
    EXPECT_NE(t["operations"].dump().find("\"Click\""), std::string::npos);
    // Matches serialized text, so it depends on the order of the keys and on there being no spaces
    // between them.
    EXPECT_NE(
        t["fields"].dump().find(R"({"name":"onClick","public":true,"type":"array<binding>"})"),
        std::string::npos)
        << t["fields"].dump();
  }
}

TEST(Sim, FaultsGiveOneLineAndAFailingExit) {
  const std::string badInput =
      WriteTemp("sim-bad-input.json", R"({"events": [{"t": 1, "type": "jump"}]})");
  // Each pair holds the arguments and a piece of the expected error. The inner quotes in ' 2' are
  // for the shell, so that the leading space reaches the program. /dev/full can be opened, but
  // writes to it fail for lack of space.
  const std::pair<std::string, std::string> cases[] = {
      {"sim Nowhere", "bankshot sim: no scene \"Nowhere\""},
      {"sim 555", "bankshot sim: no scene \"555\""},
      {"sim Demo --input " + badInput, "event [0]: \"type\": unknown type \"jump\""},
      {"sim Demo --input /nonexistent/in.json", "/nonexistent/in.json: file not found"},
      {"sim Demo --seconds soon", "--seconds needs"},
      {"sim Demo --frame-dt 0", "--frame-dt needs"},
      // Plain decimals only, and no more game time than a scenario needs.
      {"sim Demo --seconds 601", "--seconds needs a number of seconds from 0 to 600"},
      {"sim Demo --seconds ' 2'", "--seconds needs"},
      {"sim Demo --seconds 0x2", "--seconds needs"},
      {"sim Demo --seconds 2e0", "--seconds needs"},
      {"sim Demo --seconds inf", "--seconds needs"},
      {"sim Demo --frame-dt .5", "--frame-dt needs"},
      {"sim Demo --dump /dev/full", "the dump: /dev/full: cannot write: No space left on device"},
      {"sim Demo --bogus", "unknown option --bogus"},
      {"sim", "which scene?"},
  };
  for (const auto& [args, expected] : cases) {
    Result r = Bankshot(args);
    EXPECT_NE(r.code, 0) << args;
    EXPECT_NE(r.err.find(expected), std::string::npos) << args << " -> " << r.err;
    // Standard output stays empty on a fault, so a script reading it never gets half a dump.
    EXPECT_TRUE(r.out.empty()) << args;
  }
}

TEST(Sim, LoadErrorsOfAContentFolderAreReported) {
  ContentDir dir("sim-broken");
  dir.Write("scenes.json", R"([{"index": 1, "name": "L1", "file": "l1.json"}])");
  // The bad field sits in a child object, so the message has to give the path Enemy1/Vision and
  // not just the child's name.
  dir.Write("l1.json", R"({"objects": [{"name": "Enemy1", "children": [{"name": "Vision",
      "components": [{"type": "BoxCollider", "size": "big"}]}]}]})");
  Result r = Bankshot("sim L1 --content " + dir.path());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(dir.path() + "/l1.json: object \"Enemy1/Vision\", component BoxCollider, "
                                    "field \"size\": expected [x, y]"),
            std::string::npos)
      << r.err;
  // One newline in all means the fault is told in a single line.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
}

TEST(Play, WithoutAWindowRunsTheDemoHeadless) {
#ifndef BANKSHOT_HAS_WINDOW
  Result r = Bankshot("");
  EXPECT_EQ(r.code, 0) << r.err;
  // rfind with position 0 can match only at the start, so this line must be the first thing
  // printed.
  EXPECT_EQ(r.out.rfind("no window host in this build; running the headless demo scene\n", 0), 0u)
      << r.out;
  EXPECT_NE(r.out.find("demo scene \"Demo\" (build index 100)"), std::string::npos) << r.out;
#else
  GTEST_SKIP() << "this build has a window host";
#endif
}

TEST(Help, ListsTheCommands) {
  Result r = Bankshot("--help");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("bankshot sim SCENE"), std::string::npos);
}

TEST(Sim, ADumpThatCannotBeWrittenFails) {
  // Standard output full, then closed: neither is a run that worked.
  const std::string err = bs::test::Scratch() + "/bankshot-sim-stdout.err";
  // With /dev/full the stream opens and writing fails; with >&- the program starts with no
  // standard output at all.
  for (const char* redirect : {">/dev/full", ">&-"}) {
    const std::string cmd = std::string(BANKSHOT_BINARY) + " sim Demo --seconds 0.1 --seed 1 " +
                            redirect + " 2>" + err;
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code. Checking WIFEXITED first keeps a death
    // by signal from counting as exit 1.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << redirect << ": " << status;
    EXPECT_NE(Slurp(err).find("bankshot sim: the dump: cannot write to standard output: "),
              std::string::npos)
        << redirect << ": " << Slurp(err);
  }
}

TEST(Sim, ASaveThatFailsFailsTheRunButTheDumpShowsIt) {
  const std::string base = bs::test::Scratch() + "/bankshot-sim-blocked";
  // A real folder left under this name would let the save succeed.
  std::filesystem::remove_all(base);
  // With a plain file at base, the folder base/data cannot be made, which is where "Not a
  // directory" comes from.
  std::ofstream(base) << "a file where the data folder's parent should be";
  // A level notes itself as the last one played as it starts: there is something to save.
  Result r = Bankshot("sim 1 --seconds 0.2 --seed 1 --data-dir " + base + "/data");
  // Cleaned up before the checks, so a failing one leaves nothing behind.
  std::filesystem::remove(base);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("bankshot sim: progress could not be saved: prefs: cannot save " + base +
                       "/data/prefs.json"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // The dump is still printed although the exit code is 1, and it carries the notice about the
  // save.
  Json saving = Parse(r.out)["saving"];
  EXPECT_EQ(saving["notice"], "Progress could not be saved: Not a directory") << saving;
}

TEST(Sim, ALockedDataFolderIsNotRun) {
  const std::string data = bs::test::Scratch() + "/bankshot-sim-locked";
  std::filesystem::create_directories(data);
  // Held by this process until the test ends, so the binary finds the folder taken when it starts.
  DataFolderLock held(data);
  // Without the lock actually held, the run below would show nothing about locking.
  ASSERT_EQ(held.state(), DataFolderLock::State::Held);
  Result r = Bankshot("sim Demo --seconds 0.1 --data-dir " + data);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("bankshot sim: " + data + " is in use by another copy of the game"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(r.out.empty());
}

TEST(Sim, BytesThatAreNotUtf8NeverBreakTheDump) {
  // A data folder whose name is not text, holding a broken file: the error line names it.
  const std::string data = bs::test::Scratch() + "/bankshot-sim-\xff\xfe";
  std::filesystem::create_directories(data);
  std::ofstream(data + "/prefs.json") << "{broken";
  // Single quotes carry the two raw bytes through the shell unchanged.
  Result r = Bankshot("sim Demo --seconds 0.1 --seed 1 --data-dir '" + data + "'");
  std::filesystem::remove_all(data);
  // A broken prefs file is logged and the run still succeeds.
  ASSERT_EQ(r.code, 0) << r.err;
  Json d = Parse(r.out);
  ASSERT_TRUE(d.is_object());
  const std::string first = d["log"][0]["text"];
  // The dump spells each bad byte as readable characters, a backslash followed by xFF or xFE,
  // which keeps the JSON valid text.
  EXPECT_NE(first.find("bankshot-sim-\\xFF\\xFE/prefs.json"), std::string::npos) << first;
}

TEST(Sim, ABrokenSettingsFileCostsOnlyItsSettings) {
  // Each case pairs a file's text with the problems expected, in log order. The first has two bad
  // values and gives two lines; the second breaks off after the comma and gives one syntax error.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {R"({"network": "none", "x": null, "y": [1]})",
       {"setting 'x' must be a string, number or boolean", "setting 'y' must be"}},
      {R"({"network": "none",)", {"syntax error"}},
  };
  for (const auto& [text, problems] : cases) {
    ContentDir dir("sim-settings");
    dir.Write("scenes.json", R"([{"index": 1, "name": "Empty", "file": "empty.json"}])");
    dir.Write("empty.json", R"({"objects": []})");
    dir.Write("settings.json", text);
    Result r = Bankshot("sim Empty --seconds 0.1 --seed 1 --content " + dir.path());
    ASSERT_EQ(r.code, 0) << text << ": " << r.err;
    const Json dump = Parse(r.out);
    Json log = Json::array();  // this folder has no adverts either; that has its own line
    for (const Json& l : dump["log"])
      if (l["text"].get<std::string>().rfind("settings: ", 0) == 0) log.push_back(l);
    // Must stop the test on a mismatch, since the loop below uses the same index for both lists.
    ASSERT_EQ(log.size(), problems.size()) << log;
    for (size_t i = 0; i < problems.size(); ++i) {
      EXPECT_EQ(log[i]["level"], "error");
      const std::string line = log[i]["text"];
      // The line has to begin with the full path of the file, so the reader knows which
      // settings.json is meant.
      EXPECT_EQ(line.rfind("settings: " + dir.path() + "/settings.json: ", 0), 0u) << line;
      EXPECT_NE(line.find(problems[i]), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace bs::datatest
