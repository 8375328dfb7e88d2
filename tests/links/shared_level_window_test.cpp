// A shared level opened from its link in the real window (`bankshot play --link`) and won by
// X events from xdotool at the proof's aims, each press held as a person's is.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "leveltools/level_run.h"
#include "leveltools/solution.h"
#include "links/level_link.h"
#include "links/shared_levels.h"
#include "support/run_command.h"
#include "support/scratch.h"
#include "support/x_window.h"

namespace bs::test {
namespace {

// `bankshot play ARGS...` on the test's X server, its output in `log`.
struct PlayWindow {
  pid_t pid = -1;
  std::string id, display;
  int w = 1280, h = 720;

  bool Start(const std::string& disp, const std::string& log, const std::vector<std::string>& args) {
    display = disp;
    pid = ::fork();
    if (pid == 0) {
      ::setenv("DISPLAY", display.c_str(), 1);
      ::freopen(log.c_str(), "w", stdout);
      ::freopen(log.c_str(), "a", stderr);
      std::vector<char*> v{const_cast<char*>(BANKSHOT_BINARY), const_cast<char*>("play")};
      for (const std::string& a : args) v.push_back(const_cast<char*>(a.c_str()));
      v.push_back(nullptr);
      ::execv(BANKSHOT_BINARY, v.data());
      ::_exit(127);
    }
    return pid > 0 && WaitFor(
                          [&] {
                            id = Output("DISPLAY=" + display + " xdotool search --onlyvisible --pid " +
                                        std::to_string(pid) + " 2>/dev/null | head -1");
                            while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
                            return !id.empty();
                          },
                          60);
  }
  bool Xdo(const std::string& args) const {
    return Sh("DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1");
  }
  std::string To(long x, long y) const {
    return "mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y);
  }
  // A point of the scripts' 1920 x 1080 screen, origin bottom-left.
  bool Click(int sx, int sy) const {
    return Xdo(To(std::lround(sx * w / 1920.0), std::lround((1080 - sy) * h / 1080.0)) +
               " mousedown 1 sleep 0.15 mouseup 1");
  }
  int Stop() {
    if (pid <= 0) return -1;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ~PlayWindow() { Stop(); }
};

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

namespace bs::test {
namespace {

TEST(SharedLevelWindow, ALevelMadeInTheWindowIsProvenSharedAndWonFromItsLink) {
#ifndef BANKSHOT_HAS_WINDOW
  GTEST_SKIP() << "no window host in this build";
#endif
  ASSERT_TRUE(Sh("command -v Xvfb >/dev/null && command -v xdotool >/dev/null"));
  XServer x;
  ASSERT_TRUE(x.Start()) << "Xvfb did not start";
  const std::string dir = Scratch(), log = dir + "/make.log";
  PlayWindow win;
  ASSERT_TRUE(win.Start(x.display, log, {"--scene", "Editor", "--data-dir", dir + "/data", "--size", "1280x720"}))
      << Output("cat " + log);
  Sleep(3.0);
  // The editor's view: 25 x 14.0625 world units round (2.5, -1.40625).
  auto at = [&](double wx, double wy) {
    return win.To(std::lround((wx - 2.5) / 25 * 1280 + 640), std::lround(360 - (wy + 1.40625) / 14.0625 * 720));
  };
  auto drag = [&](double fx, double fy, double tx, double ty) {
    std::string c = at(fx, fy) + " mousedown 1";
    for (int i = 1; i <= 5; ++i) c += " sleep 0.05 " + at(fx + (tx - fx) * i / 5, fy + (ty - fy) * i / 5);
    return win.Xdo(c + " sleep 0.15 mouseup 1 sleep 0.5");
  };
  // A press, then a moment to see what it did, as a person takes.
  auto tool = [&](int column, int row) {
    const bool ok = win.Click(960 + 672 + 192 * column, 540 + 470 - 144 * row);
    Sleep(0.5);
    return ok;
  };
  auto bar = [&](int i) {
    const bool ok = win.Click(960 - 884 + 136 * i, 540 - 432);
    Sleep(0.3);
    return ok;
  };
  ASSERT_TRUE(drag(-6, -3, -6, -2));
  ASSERT_TRUE(tool(1, 0));  // Enemy
  ASSERT_TRUE(drag(5, 0, 5, 3));
  ASSERT_TRUE(tool(1, 0));
  ASSERT_TRUE(drag(5, 0, 6, -1));
  ASSERT_TRUE(tool(0, 0));  // Wall
  ASSERT_TRUE(drag(0, 0, 0, 4));
  ASSERT_TRUE(tool(0, 0));
  ASSERT_TRUE(drag(0, 0, -2, -4.5));
  ASSERT_TRUE(bar(12));  // Prove, beside the frames
  // Share says nothing until the proof is in; a person presses it again.
  std::string link;
  ASSERT_TRUE(WaitFor(
      [&] {
        bar(13);  // Share
        const std::string said = Output("cat " + log);
        const size_t k = said.find("shared link: ");
        if (k == std::string::npos) return false;
        link = said.substr(k + 13, said.find('\n', k) - k - 13);
        return true;
      },
      120))
      << Output("cat " + log) << " (see " << dir << "/editor.png)"
      << (Sh("DISPLAY=" + x.display + " import -window " + win.id + " " + dir + "/editor.png"), "");
  win.Stop();
  links::LevelLink made;
  std::string err;
  ASSERT_TRUE(links::DecodeLevelLink(link, &made, &err)) << err;
  EXPECT_EQ(made.level.walls.size(), 2u);
  EXPECT_EQ(made.level.enemies.size(), 2u);

  // Opened from the link, and won at the proof's aims.
  const std::string playLog = dir + "/play.log";
  PlayWindow play;
  ASSERT_TRUE(play.Start(x.display, playLog, {"--link", link, "--data-dir", dir + "/data2", "--size", "1280x720"}))
      << Output("cat " + playLog);
  Sleep(4.0);
  double clock = made.proof.front().t, downAt = clock;
  for (const InputEvent& e : made.proof) {
    const double due = e.kind == InputEvent::Kind::Up ? std::max(e.t, downAt + 0.3) : e.t;
    Sleep(due - clock);
    clock = due;
    const std::string to = play.To(std::lround((e.position.x + 10.0) / 20.0 * 1280),
                                   std::lround((5.625 - e.position.y) / 11.25 * 720));
    if (e.kind == InputEvent::Kind::Down) {
      downAt = clock;
      ASSERT_TRUE(play.Xdo(to + " mousedown 1"));
    } else if (e.kind == InputEvent::Kind::Up) {
      ASSERT_TRUE(play.Xdo("mouseup 1"));
    }
  }
  Sleep(6.0);
  EXPECT_EQ(play.Stop(), 0);
  const std::string said = Output("cat " + playLog);
  EXPECT_NE(said.find("shared level proven"), std::string::npos) << said;
  EXPECT_NE(said.find("level999=3"), std::string::npos) << said;
}

}  // namespace
}  // namespace bs::test
