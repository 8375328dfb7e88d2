// A shared level opened from its link in the real window (`bankshot play --link`) and won by
// X events from xdotool at the proof's aims, each press held as a person's is.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "leveltools/level_run.h"
#include "leveltools/solution.h"
#include "links/level_link.h"
#include "links/shared_levels.h"
#include "support/run_command.h"
#include "support/scratch.h"
#include "support/x_server.h"

namespace bs::test {
namespace {

TEST(SharedLevelWindow, ALinkOpensInTheWindowAndItsProofsAimsWinIt) {
#ifndef BANKSHOT_HAS_WINDOW
  GTEST_SKIP() << "no window host in this build";
#endif
  ASSERT_TRUE(Sh("command -v Xvfb >/dev/null && command -v xdotool >/dev/null"))
      << "Xvfb and xdotool are needed (scripts/setup.sh installs them)";
  XServer x;
  ASSERT_TRUE(x.Start()) << "Xvfb did not start";
  const std::string dir = Scratch(), bin = BANKSHOT_BINARY;
  const CommandRun enc = RunCommand(bin + " link encode Level7", dir + "/enc");
  ASSERT_EQ(enc.code, 0) << enc.err;
  const std::string link = enc.out.substr(0, enc.out.find('\n'));
  links::LevelLink decoded;
  std::string err;
  ASSERT_TRUE(links::DecodeLevelLink(link, &decoded, &err)) << err;

  const std::string log = dir + "/play.log", data = dir + "/data";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("DISPLAY", x.display.c_str(), 1);
    ::freopen(log.c_str(), "w", stdout);
    ::freopen(log.c_str(), "a", stderr);
    ::execl(BANKSHOT_BINARY, BANKSHOT_BINARY, "play", "--link", link.c_str(), "--data-dir",
            data.c_str(), "--size", "1280x720", "--seed", "3", nullptr);
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  auto xdo = [&](const std::string& args) {
    return Sh("DISPLAY=" + x.display + " xdotool " + args + " >/dev/null 2>&1");
  };
  std::string id;
  ASSERT_TRUE(WaitFor(
      [&] {
        id = Output("DISPLAY=" + x.display + " xdotool search --onlyvisible --pid " +
                    std::to_string(pid) + " 2>/dev/null | head -1");
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        return !id.empty();
      },
      60))
      << Output("cat " + log);
  // The level fades in (slowly on a loaded machine, and a press over the fade is lost); then
  // each shot as the proof has it, the press held 0.3 s at least. Its sentry never moves, so
  // the wait costs nothing.
  Sleep(4.0);
  double clock = decoded.proof.front().t, downAt = clock;
  for (const InputEvent& e : decoded.proof) {
    const double due = e.kind == InputEvent::Kind::Up ? std::max(e.t, downAt + 0.3) : e.t;
    Sleep(due - clock);
    clock = due;
    // The view is 20 x 11.25 world units round the origin, filling the 16:9 window.
    const long px = std::lround((e.position.x + 10.0) / 20.0 * 1280),
               py = std::lround((5.625 - e.position.y) / 11.25 * 720);
    const std::string to = "mousemove --window " + id + " " + std::to_string(px) + " " +
                           std::to_string(py);
    if (e.kind == InputEvent::Kind::Down) {
      downAt = clock;
      ASSERT_TRUE(xdo(to + " mousedown 1"));
    } else if (e.kind == InputEvent::Kind::Up) {
      ASSERT_TRUE(xdo("mouseup 1"));
    }
  }
  Sleep(5.0);
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  const std::string said = Output("cat " + log);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
  EXPECT_NE(said.find("shared level proven: its proof wins with 90 points and three medals"),
            std::string::npos)
      << said;
  // Won with three medals, and kept apart: nothing of it in the saved game.
  EXPECT_NE(said.find("level999=3"), std::string::npos) << said;
  // Its own medals, among the shared levels.
  const std::string shared = links::SharedLevelId(decoded.level);
  const std::string additions = Output("cat " + data + "/additions.json 2>/dev/null");
  EXPECT_NE(additions.find("\"shared." + shared + ".medals\": 3"), std::string::npos) << additions;
  const std::string prefs = Output("cat " + data + "/prefs.json 2>/dev/null");
  EXPECT_EQ(prefs.find("level999"), std::string::npos) << prefs;
  EXPECT_EQ(prefs.find("UltimoNivelJugado"), std::string::npos) << prefs;
}

}  // namespace
}  // namespace bs::test
