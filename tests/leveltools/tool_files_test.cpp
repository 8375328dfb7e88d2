// What the level tools read and write: solution files of any shape, file options that name
// no file or too large a one, output that cannot be written, and the threads they start.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "leveltools/check.h"
#include "leveltools/parallel.h"
#include "leveltools/solution.h"
#include "platform/services/json_text.h"
#include "support/run_command.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;
using bs::test::CommandRun;
using bs::test::RunCommand;
using bs::test::Scratch;
using bs::test::Slurp;
using Json = nlohmann::json;

// Checks how the level tools deal with files, output and threads they cannot count on, mostly by
// running the built binary through a shell command and comparing its exit code and its messages.
// Inputs are made per test under Scratch(): StoredWith alters a solution that is known to read,
// and Write puts it on disk for a tool to open. Where no process is needed, the tests call
// lt::CheckLevel and lt::DefaultJobs directly. A refusal is expected to end in exit code 1 with a
// message that names the file, and without leaving a half-made result behind.
const std::string kContent = BANKSHOT_CONTENT_DIR;
const std::string kBin = BANKSHOT_BINARY;

// The stream is a temporary, closed at the end of its statement, so the text is on disk before the
// path is handed to a tool. A second call with the same name replaces the file.
std::string Write(const std::string& name, const std::string& text) {
  const std::string path = Scratch() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The stored solution of the direct-shot level with one top-level key replaced.
std::string StoredWith(const std::string& key, const Json& value) {
  // The other keys keep their stored values, so a refusal can only come from the replaced one. A
  // value given as "150" is a JSON string and dumps with its quotes, while 150 dumps as a number.
  Json doc = Json::parse(Slurp(kContent + "/solutions/test_direct.json"));
  doc[key] = value;
  return doc.dump();
}

// Uses EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns one. After a failure the caller goes on with a default LevelRef.
lt::LevelRef Level(const std::string& arg) {
  lt::LevelRef r;
  std::string err;
  EXPECT_TRUE(lt::ResolveLevel(arg, kContent, &r, &err)) << err;
  return r;
}

TEST(ToolFiles, ASolutionsRecordOfTheWrongTypeIsThatLevelsProblem) {
  const char* kScore = "\"score\": expected a whole number of points, from 0";
  const char* kMedals = "\"medals\": expected 0, 1, 2 or 3";
  const char* kThresholds = "\"thresholds\": expected an array of whole numbers";
  const struct {
    const char* key;
    Json value;
    const char* expected;
  } cases[] = {
      {"score", "150", kScore},
      {"score", nullptr, kScore},
      {"score", Json::array({1}), kScore},
      {"score", Json::object(), kScore},
      {"score", 150.5, kScore},
      {"score", -10, kScore},
      {"score", 1e10, kScore},
      {"medals", "3", kMedals},
      {"medals", nullptr, kMedals},
      {"medals", Json::array({1}), kMedals},
      {"medals", Json::object(), kMedals},
      {"medals", 4, kMedals},
      {"thresholds", "50", kThresholds},
      {"thresholds", Json::array({50, "x"}), kThresholds},
      {"level", 7, "\"level\": expected a scene file name"},
      {"search", Json::array(), "\"search\": expected an object"},
  };
  lt::CheckOptions o;
  // Set once for all the cases below; solutionPath is the option that changes from round to round.
  o.jobs = 2;
  for (const auto& c : cases) {
    const std::string what = std::string(c.key) + " = " + c.value.dump();
    o.solutionPath = Write("bad.json", StoredWith(c.key, c.value));
    const lt::LevelCheck r = lt::CheckLevel(kContent, Level("TestDirect"), o);
    // An ASSERT, since problems[0] is read next. Exactly one problem also means that the bad
    // record does not set off further complaints about the same solution.
    ASSERT_EQ(r.problems.size(), 1u) << what;
    EXPECT_EQ(r.problems[0], "TestDirect: solution: " + o.solutionPath + ": " + c.expected) << what;
  }
  // The stored file itself reads.
  o.solutionPath = Write("good.json", StoredWith("score", 150));
  // The control for the loop: the same route through StoredWith and Write, with a number in place
  // of the string "150", gives no problem.
  EXPECT_TRUE(lt::CheckLevel(kContent, Level("TestDirect"), o).problems.empty());

  // The picture refuses it the same way.
  const std::string png = Scratch() + "/p.png";
  // Write runs while the command string is being built, so m.json exists before the tool starts.
  const CommandRun pic = RunCommand(kBin + " picture TestDirect " + png + " --solution " +
                                        Write("m.json", StoredWith("medals", "3")),
                                    Scratch() + "/picture");
  EXPECT_EQ(pic.code, 1);
  EXPECT_NE(pic.err.find(std::string("bankshot picture: ") + Scratch() + "/m.json: " + kMedals),
            std::string::npos)
      << pic.err;
  // The solution must be refused before any picture is put at the output path.
  EXPECT_FALSE(fs::exists(png));
}

TEST(ToolFiles, ABrokenStoredSolutionFailsItsLevelAndTheOthersAreChecked) {
  const std::string content = Scratch() + "/content";
  // The test overwrites a stored solution, so it works on a copy and leaves the content folder
  // that the other tests read as it was.
  fs::copy(kContent, content, fs::copy_options::recursive);
  std::ofstream(content + "/solutions/test_direct.json") << StoredWith("score", "150");
  // The assignment in front of the command sets the content folder for that one process and does
  // not change the test's own environment.
  const CommandRun r = RunCommand(
      "BANKSHOT_CONTENT_DIR=" + content + " " + kBin + " check TestDirect TestBank --jobs 2",
      Scratch() + "/check");
  EXPECT_EQ(r.code, 1) << r.err;
  // The whole of standard output is compared, so TestBank, which passes, must print nothing there;
  // the summary counting both levels goes to standard error.
  EXPECT_EQ(r.out, "TestDirect: solution: " + content +
                       "/solutions/test_direct.json: \"score\": expected a whole number of "
                       "points, from 0\n");
  EXPECT_NE(r.err.find("check: 2 level(s), 1 failed"), std::string::npos) << r.err;
}

// Each option that names a file to read, against each kind of file that must not be read.
TEST(ToolFiles, FileOptionsRefuseWhatIsNoFileOrTooLarge) {
  // A plain open of a FIFO for reading waits until something opens it for writing, and nothing
  // here does. A tool that opened it before looking at its type would hang instead of failing.
  const std::string fifo = Scratch() + "/fifo.json", folder = Scratch() + "/folder.json";
  const std::string big = Scratch() + "/big.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(folder);
  // Sparse: past the bound without filling the disk.
  { std::ofstream(big) << "{\"events\": []}"; }
  // One byte past the bound is the smallest size that must be refused. The file begins with valid
  // JSON, and the braces around the stream above close it before the size is changed.
  fs::resize_file(big, bs::kMaxNamedFileBytes + 1);
  const struct {
    std::string path;
    const char* expected;
  } files[] = {
      {"/dev/zero", "cannot read: it is a device, not a regular file"},
      {fifo, "cannot read: it is a FIFO, not a regular file"},
      {folder, "cannot read: it is a folder, not a regular file"},
      {big, "cannot read: larger than 16 MiB"},
  };
  const std::string png = Scratch() + "/p.png";
  const std::string options[] = {
      "sim TestDirect --seconds 1 --input ",
      "check TestDirect --solution ",
      "picture TestDirect " + png + " --solution ",
  };
  // Three options against four files make twelve runs.
  for (const std::string& option : options)
    for (const auto& f : files) {
      const CommandRun r = RunCommand(kBin + " " + option + f.path, Scratch() + "/run");
      EXPECT_EQ(r.code, 1) << option << f.path << ": " << r.err;
      // The streams are joined because the tools differ in where they report: elsewhere in these
      // tests a check's problem is read from standard output and a picture's from standard error.
      EXPECT_NE((r.out + r.err).find(f.path + ": " + f.expected), std::string::npos)
          << option << f.path << ": " << r.out << r.err;
    }
  // A level named by path is a file too; one that is not regular is no level at all.
  const CommandRun level = RunCommand(kBin + " check " + big, Scratch() + "/level");
  EXPECT_EQ(level.code, 1);
  EXPECT_NE(level.out.find(big + ": cannot read: larger than 16 MiB"), std::string::npos)
      << level.out << level.err;
  // And so is every file of a content folder given instead of the game's own.
  const std::string content = Scratch() + "/content";
  // The folder holds nothing but scenes.json, so the refusal has to come from the scene list,
  // before any level is looked up in it.
  fs::create_directory(content);
  { std::ofstream(content + "/scenes.json") << "[]"; }
  fs::resize_file(content + "/scenes.json", bs::kMaxNamedFileBytes + 1);
  const CommandRun other = RunCommand(kBin + " sim 1 --content " + content, Scratch() + "/content");
  EXPECT_EQ(other.code, 1);
  EXPECT_NE(other.err.find(content + "/scenes.json: cannot read: larger than 16 MiB"),
            std::string::npos)
      << other.err;
  const CommandRun pipe = RunCommand(kBin + " check " + fifo, Scratch() + "/pipe");
  EXPECT_EQ(pipe.code, 1);
  // As a level argument the FIFO is not reported as a file of the wrong kind, as it is for the
  // options above, but as no level file.
  EXPECT_NE(pipe.err.find(fifo + ": no such level file"), std::string::npos) << pipe.err;
  // Looked at once, after all the runs: none of the refused picture commands may have left an
  // image.
  EXPECT_FALSE(fs::exists(png));
}

// An enemy placed far outside the arena: every tool refuses the level when reading it.
TEST(ToolFiles, ALevelWithABodyFarOutsideTheArenaIsRefusedByEveryTool) {
  const std::string png = Scratch() + "/p.png";
  // The first position is out of range on both axes, the second on y alone with an ordinary x, so
  // a check of x only would let the second through.
  for (const char* at : {"[1e10, 1e10]", "[0.5, 1e30]"}) {
    // The text is put together by hand so that the numbers reach the reader exactly as spelled in
    // the list above.
    const std::string level = Write("far.json", std::string(R"({"frame": "frames/level.json",
        "templates": ["templates/enemy.json"],
        "overrides": {"Enemy1#Enemy": {"speed": 0, "puntoA": "Enemy1", "puntoB": "Enemy1"}},
        "objects": [{"name": "Enemy1", "template": "Enemy", "position": )") +
                                                    at + "}]}");
    // at[1] is the character after the bracket: '1' in "[1e10, 1e10]" selects 1e+10, and '0' in
    // "[0.5, 1e30]" selects 1e+30, the coordinate that the message must quote.
    const std::string expected =
        level + ": object \"Enemy1\", \"position\": " + (at[1] == '1' ? "1e+10" : "1e+30") +
        " is out of range";
    // The check is given a solution that reads, so what it reports is the level's own fault.
    for (const std::string& tool :
         {"sim " + level,
          "check " + level + " --solution " + kContent + "/solutions/test_direct.json",
          "solve " + level + " --budget 5", "picture " + level + " " + png}) {
      const CommandRun r = RunCommand(kBin + " " + tool, Scratch() + "/far");
      EXPECT_EQ(r.code, 1) << tool << ": " << r.err;
      EXPECT_NE((r.out + r.err).find(expected), std::string::npos)
          << tool << ": " << r.out << r.err;
    }
  }
}

// The window reads a level from its scene list: a content folder whose level 1 is such a one.
TEST(ToolFiles, TheWindowRefusesALevelWithABodyFarOutsideTheArena) {
#ifdef BANKSHOT_HAS_WINDOW
  const char* display = std::getenv("DISPLAY");
  // Without a display no window can open, so the test is skipped rather than failed.
  if (!display || !*display) GTEST_SKIP() << "no DISPLAY (scripts/test.sh gives one)";
  const std::string content = Scratch() + "/content";
  fs::copy(kContent, content, fs::copy_options::recursive);
  Json level = Json::parse(Slurp(kContent + "/levels/level01.json"));
  // The library turns a list whose elements are all pairs led by a string into an object, so this
  // appends one object. {1e10, 1e10} has no leading string and becomes an array.
  level["objects"].push_back({{"name", "Far"}, {"template", "Enemy"}, {"position", {1e10, 1e10}}});
  std::ofstream(content + "/levels/level01.json") << level.dump();
  const CommandRun r =
      RunCommand("BANKSHOT_CONTENT_DIR=" + content + " " + kBin + " play --scene 1 --screenshot " +
                     Scratch() + "/shot.png --after 0.5 --data-dir " + Scratch() + "/data",
                 Scratch() + "/play");
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find(content +
                       "/levels/level01.json: object \"Far\", \"position\": 1e+10 is out of range"),
            std::string::npos)
      << r.err;
#else
  // Keeps the test in the list as skipped in builds without a window, instead of letting it
  // vanish.
  GTEST_SKIP() << "this build has no window";
#endif
}

// Every write to /dev/full fails with "No space left on device", and >&- starts the tool with
// standard output closed, which gives "Bad file descriptor". Both errors are easily lost if a
// program prints and exits without looking at the result.
TEST(ToolOutput, OutputThatIsLostFailsTheRun) {
  const struct {
    std::string command;
    const char* expected;
  } cases[] = {
      {"solve TestDirect >/dev/full",
       "bankshot solve: cannot write to standard output: No space left on device"},
      {"solve TestDirect >&-",
       "bankshot solve: cannot write to standard output: Bad file descriptor"},
      {"solve TestDirect --out /dev/full",
       "bankshot solve: /dev/full: cannot write: No space left on device"},
      {"check TestDirect --table >/dev/full",
       "bankshot check: cannot write to standard output: No space left on device"},
  };
  for (const auto& c : cases) {
    const std::string err = Scratch() + "/err.txt";
    // Called directly so that each case's own redirection of standard output stands; standard
    // error goes to a file to be read back.
    const int status = std::system((kBin + " " + c.command + " 2>" + err).c_str());
    // std::system returns a wait status, not an exit code: exit code 1 arrives as 256. WIFEXITED
    // comes first so that an end by a signal is not taken for a refusal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.command << ": " << status;
    EXPECT_NE(Slurp(err).find(c.expected), std::string::npos) << c.command << ": " << Slurp(err);
  }
}

TEST(ToolOutput, ASolutionThatCannotBeWrittenLeavesTheOldFileOrNone) {
  // A folder of its own, so that the listing further down shows anything a failed write leaves
  // behind.
  const std::string dir = Scratch() + "/out";
  fs::create_directory(dir);
  const std::string fresh = dir + "/new.json", old = dir + "/old.json";
  std::ofstream(old) << "the solution kept before";
  // A file size limit of 0 fails every write to a file as a full disk would, with the
  // kernel's own error (the signal it raises ignored, so that the write returns it). What
  // the run prints goes through a pipe, which the limit leaves alone.
  for (const std::string& path : {fresh, old}) {
    const std::string log = Scratch() + "/solve.log";
    // The pipeline's status would be that of cat, so the subshell prints the tool's own as "exit
    // N". cat stands outside the subshell and is free of its limit, which lets it write the log.
    std::system(("(trap '' XFSZ; ulimit -f 0; " + kBin + " solve TestDirect --out " + path +
                 " 2>&1; echo \"exit $?\") | cat >" + log)
                    .c_str());
    const std::string said = Slurp(log);
    EXPECT_NE(said.find("bankshot solve: " + path + ": cannot write: File too large\nexit 1\n"),
              std::string::npos)
        << said;
  }
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(Slurp(old), "the solution kept before");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  // The old file alone remains: neither new.json nor a temporary file under another name may stay
  // after the failures.
  EXPECT_EQ(left, std::vector<std::string>{"old.json"});

  // When it can be written, a link keeps pointing at the file, which now holds it.
  const std::string link = dir + "/link.json";
  fs::create_symlink(old, link);
  const CommandRun r = RunCommand(kBin + " solve TestDirect --out " + link, Scratch() + "/ok");
  ASSERT_EQ(r.code, 0) << r.err;
  // A tool that renamed a finished file onto the given path would replace the link itself. The
  // solution is therefore loaded through the target's name below, not the link's.
  EXPECT_TRUE(fs::is_symlink(link));
  lt::Solution s;
  std::string err;
  EXPECT_TRUE(lt::LoadSolution(old, &s, &err)) << err;
  EXPECT_EQ(s.medals, 3);
}

// Walks the CPU numbers upwards and copies those in the mask until n are taken: from CPUs 0, 2 and
// 5 with n = 2 it gives 0 and 2. If the mask holds fewer than n, all of them are returned.
cpu_set_t FirstCpus(const cpu_set_t& from, int n) {
  cpu_set_t out;
  CPU_ZERO(&out);
  for (int c = 0; c < CPU_SETSIZE && CPU_COUNT(&out) < n; ++c)
    if (CPU_ISSET(c, &from)) CPU_SET(c, &out);
  return out;
}

TEST(ToolThreads, TheDefaultIsTheCoresTheProcessMayRunOn) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  const int allowed = CPU_COUNT(&all);
  EXPECT_EQ(lt::DefaultJobs(), allowed);
  // Fewer cores than the machine has, as `taskset` gives: this thread's mask, which the
  // commands it starts inherit.
  for (int n : {1, 2}) {
    // On a machine that allows one core the round for two is left out; the round for one still
    // runs.
    if (n > allowed) break;
    const cpu_set_t some = FirstCpus(all, n);
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    // Must be read while the narrow mask is in force; it is compared after the full one is back.
    const int jobs = lt::DefaultJobs();
    const std::string out = Scratch() + "/s.json";
    const CommandRun r = RunCommand(kBin + " solve TestDirect --out " + out, Scratch() + "/solve");
    // The full mask is restored before the results are looked at, because a failed ASSERT leaves
    // the function and would keep later tests in this process on the narrow one.
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(jobs, n);
    ASSERT_EQ(r.code, 0) << r.err;
    // The command's own count is read from the solution it wrote, which shows that the inherited
    // mask reached its choice of threads.
    EXPECT_EQ(Json::parse(Slurp(out))["search"]["jobs"], n);
  }
}

}  // namespace
