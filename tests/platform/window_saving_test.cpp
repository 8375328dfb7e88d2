// What the player and the shell learn in the window when something cannot be kept: the
// on-screen notice, the exit code, the recording and a second copy of the game.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/game_art.h"
#include "app/register_game.h"
#include "platform/host/window/png_file.h"
#include "platform/host/window/window_host.h"
#include "support/run_command.h"
#include "support/scratch.h"
#include "window_test_support.h"

namespace bs::windowtest {
namespace {

namespace fs = std::filesystem;

void RegisterAll(Registry& r) {
  RegisterPlatformComponents(r);
  RegisterGameComponents(r);
}

using bs::test::Slurp;

std::string Temp(const std::string& name) {
  return bs::test::Scratch() + "/" + name;
}

using PlayRun = bs::test::CommandRun;

PlayRun Play(const std::string& args, const std::string& tag) {
  return bs::test::RunCommand(
      std::string("ALSOFT_DRIVERS=null ") + BANKSHOT_BINARY + " play " + args, Temp(tag));
}

// The notice band's colour where no letter falls: left end of the band near the top.
bool NoticeShown(const std::vector<uint8_t>& rgba, int w, int h) {
  const int x = static_cast<int>(w * 0.12f);
  const int y = static_cast<int>(h * 95.f / 1080.f);  // rows from the top
  const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
  return p[0] > 90 && p[1] < 50 && p[2] < 50;
}

class WindowSavingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = NoDisplayReason();
    if (!why.empty()) GTEST_SKIP() << "no window can be opened: " << why;
  }
};

TEST_F(WindowSavingTest, AFailedSaveShowsTheNoticeOnScreenForAWhile) {
  const std::string blocker = Temp("blocker");
  fs::remove_all(blocker);
  std::ofstream(blocker) << "a file where the data folder's parent should be";
  const std::string script = Temp("empty.json");
  std::ofstream(script) << R"({"events": []})";
  PlayOptions o;
  o.scene = "1";  // a level notes itself as the last played: there is something to save
  o.input = script;
  o.dataDir = blocker + "/data";
  o.haveDataDir = true;
  o.width = 640;
  o.height = 360;
  WindowSession s(o, BANKSHOT_CONTENT_DIR, RegisterAll, bs::GameArtMakers());
  std::string error;
  ASSERT_TRUE(s.Open(&error, false)) << error;
  s.RunFixed(0.5);
  EXPECT_EQ(s.NoticeText(), "Progress could not be saved: Not a directory");
  s.Draw();
  int w = 0, h = 0;
  std::vector<uint8_t> pixels = s.ReadPixels(&w, &h);
  WriteRgbaPng(Temp("notice.png"), w, h, pixels, nullptr);  // to look at by hand
  EXPECT_TRUE(NoticeShown(pixels, w, h));

  s.RunFixed(SaveNotice::kShowSeconds);
  EXPECT_EQ(s.NoticeText(), "");
  s.Draw();
  pixels = s.ReadPixels(&w, &h);
  EXPECT_FALSE(NoticeShown(pixels, w, h));

  // The end of the game says it failed (the line itself went to stderr when it started).
  std::vector<std::string> problems;
  EXPECT_FALSE(s.Finish(&problems));
  EXPECT_EQ(s.host().saveNotice().Problem().detail.rfind("prefs: cannot save ", 0), 0u);
  fs::remove(blocker);
}

TEST_F(WindowSavingTest, WhatCannotBeWrittenFailsTheExit) {
  PlayRun record = Play("--record /no/such/folder/r.json --scene 1 --size 320x180", "record");
  EXPECT_EQ(record.code, 1);
  EXPECT_NE(record.err.find("bankshot play: /no/such/folder/r.json: cannot write the recording: "),
            std::string::npos)
      << record.err;

  PlayRun shot = Play("--screenshot /dev/full --after 0.1 --scene 1 --size 320x180", "full");
  EXPECT_EQ(shot.code, 1);
  EXPECT_NE(shot.err.find("/dev/full: cannot write: No space left on device"), std::string::npos)
      << shot.err;
  EXPECT_EQ(shot.out.find("bankshot play: /dev/full,"), std::string::npos) << shot.out;
}

// The real thing: one copy plays (and records, into a folder whose name is not text), a
// second starts on its data folder, says so, shows the notice and saves nothing.
TEST_F(WindowSavingTest, ASecondCopyOnTheSameFolderPlaysWithoutSaving) {
  const std::string data = Temp("data");
  const std::string odd = Temp("rec\xff");
  fs::remove_all(data);
  fs::remove_all(odd);
  fs::create_directories(odd);
  const std::string recording = odd + "/r.json";
  const std::string firstErr = Temp("first.err");
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    const int fd = ::open(firstErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 2);
    ::execl(BANKSHOT_BINARY, BANKSHOT_BINARY, "play", "--scene", "1", "--data-dir", data.c_str(),
            "--record", recording.c_str(), "--size", "320x180", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The recording is written once at the start: the first copy is up and holds the folder.
  for (int i = 0; i < 200 && !fs::exists(recording); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(recording)) << Slurp(firstErr);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string saved = Slurp(data + "/prefs.json");
  ASSERT_FALSE(saved.empty());

  const std::string shot = Temp("second.png");
  PlayRun second = Play("--scene 2 --data-dir " + data + " --screenshot " + shot + " --after 0.5", "second");
  EXPECT_EQ(second.code, 1);  // it played, but kept nothing
  EXPECT_NE(second.err.find("bankshot play: progress could not be saved: the data folder " +
                            data + " is in use by another copy of the game; playing without saving"),
            std::string::npos)
      << second.err;
  EXPECT_EQ(std::count(second.err.begin(), second.err.end(), '\n'), 1) << second.err;
  EXPECT_EQ(Slurp(data + "/prefs.json"), saved);  // level 2 was not noted as the last played

  ::kill(first, SIGTERM);  // as a closed window: it saves, writes the recording and ends well
  int status = 0;
  waitpid(first, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << Slurp(firstErr);
  const Json rec = Json::parse(Slurp(recording), nullptr, false);
  ASSERT_FALSE(rec.is_discarded()) << Slurp(recording);
  EXPECT_NE(rec["comment"].get<std::string>().find("rec\xef\xbf\xbd/r.json"), std::string::npos)
      << rec["comment"];
  fs::remove_all(odd);
  fs::remove_all(data);
}

}  // namespace
}  // namespace bs::windowtest
