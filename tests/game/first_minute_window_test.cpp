// A newcomer's first minute in the real window: `bankshot play` on the X display, its pointer
// moved and clicked only by X events from xdotool, every click held about 0.15 s as a person's
// is. What happened is read back from the saved game in --data-dir and from a screenshot of
// the window, kept beside the test's output for people to look at.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/first_minute.h"
#include "support/game_host.h"
#include "support/x_window.h"

namespace bs::test {
namespace {

// The window as it is now, for a failure message.
std::string Snapshot(const Window& win, const std::string& moment) {
  const std::string png = std::string(BANKSHOT_BINARY) + "-first-minute-" + moment + ".png";
  Sh(OnDisplay("import -window " + win.id + " " + png + " 2>/dev/null"));
  return png;
}

TEST(FirstMinuteWindow, RealClicksFromTheConsentFormThroughLevelOneToLevelTwo) {
#ifndef BANKSHOT_HAS_WINDOW
  GTEST_SKIP() << "no window host in this build";
#endif
  ASSERT_TRUE(Sh("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && "
                 "command -v import >/dev/null"))
      << "Xvfb, xdotool and ImageMagick are needed (scripts/setup.sh installs them)";
  XServer x;
  ASSERT_TRUE(x.Start()) << "Xvfb did not start";
  gDisplay = x.display;

  // The walk headless first: where each press lands and how long the game takes between.
  FirstMinuteWalk walk;
  walk.Run();
  if (::testing::Test::HasFatalFailure()) return;
  auto stepAt = [&](const std::string& what) {
    for (const WalkStep& s : walk.steps)
      if (s.what == what) return s;
    ADD_FAILURE() << "no step " << what;
    return WalkStep{};
  };
  const WalkStep consent = stepAt("consent"), levels = stepAt("Levels"),
                 level1 = stepAt("level 1"), next = stepAt("Next");
  std::vector<InputEvent> shots, shots2;
  for (const WalkStep& s : walk.steps) {
    if (s.what.rfind("level 1's shots", 0) == 0) shots = s.events;
    if (s.what.rfind("level 2's shots", 0) == 0) shots2 = s.events;
  }
  ASSERT_FALSE(shots.empty());

  const std::string dir = MakeTempDir("first-minute-window");
  ASSERT_FALSE(dir.empty());
  const std::string data = dir + "/data", log = dir + "/play.log";
  // The window's level panel (level number, ricochets, bullets) is level 2's as it starts,
  // drawn by the same game from a script; level 1's differs in some 120 pixels.
  const std::string ref = dir + "/level2.png";
  ASSERT_TRUE(Sh(OnDisplay(BANKSHOT_BINARY) + " play --scene Level2 --size 1280x720 --seed 3 " +
                 "--screenshot " + ref + " --after 2 >/dev/null 2>&1"));
  Window win;
  win.pid = ::fork();
  if (win.pid == 0) {
    ::setenv("DISPLAY", gDisplay.c_str(), 1);
    ::freopen(log.c_str(), "w", stdout);
    ::freopen(log.c_str(), "a", stderr);
    ::execl(BANKSHOT_BINARY, BANKSHOT_BINARY, "play", "--data-dir", data.c_str(), "--size",
            "1280x720", "--seed", "3", nullptr);
    ::_exit(127);
  }
  ASSERT_GT(win.pid, 0);
  const std::string pid = std::to_string(win.pid);
  ASSERT_TRUE(WaitFor(
      [&] {
        win.id = Output(OnDisplay("xdotool search --onlyvisible --pid " + pid) +
                        " 2>/dev/null | head -1");
        while (!win.id.empty() && (win.id.back() == '\n' || win.id.back() == ' ')) win.id.pop_back();
        return !win.id.empty();
      },
      60))
      << "no window; the game said:\n" << Output("cat " + log);
  const std::string geometry = Output(OnDisplay("xdotool getwindowgeometry --shell " + win.id));
  std::sscanf(geometry.substr(geometry.find("WIDTH=")).c_str(), "WIDTH=%d", &win.w);
  std::sscanf(geometry.substr(geometry.find("HEIGHT=")).c_str(), "HEIGHT=%d", &win.h);
  ASSERT_EQ(win.w * 9, win.h * 16) << geometry << " (the presses assume a 16:9 window)";

  const std::string prefsFile = PrefsFilePath(UserDataDir(data));
  auto prefInt = [&](const char* key) {
    const Json j = ReadJsonFile(prefsFile);
    return j.is_object() ? j.value("ints", Json::object()).value(key, 0) : 0;
  };
  auto gap = [](const WalkStep& a, const WalkStep& b) {
    return b.events.front().t - a.events.front().t;
  };

  // The form comes up a moment after the first frame and waits there for an answer. When it
  // comes over the loader a press before it lands on nothing, so a person would just press
  // again; over the menu an early press could open a page, so then wait once, longer.
  auto consented = [&] {
    const Json d = ReadJsonFile(ConsentFilePath(UserDataDir(data)));
    return d.is_object() && d.value("decision", "") == "consent";
  };
  Sleep(consent.events.front().t + (walk.formOverTheLoader ? 1.0 : 6.0));
  bool answered = false;
  for (int tries = walk.formOverTheLoader ? 15 : 1; tries > 0 && !answered; --tries) {
    ASSERT_TRUE(win.Click(consent.events.front().position));
    answered = WaitFor(consented, 2);
  }
  ASSERT_TRUE(answered) << "the held click on Consent was not taken; see "
                        << Snapshot(win, "consent");

  // Levels, then level 1. Neither press lands on a control of the other's page, so on a
  // slow machine that was still fading in, pressing both again is what a person would do.
  Sleep(gap(consent, levels) + 0.5);
  bool started = false;
  for (int tries = 3; tries > 0 && !started; --tries) {
    ASSERT_TRUE(win.Click(levels.events.front().position));
    Sleep(gap(levels, level1) + 0.3);
    ASSERT_TRUE(win.Click(level1.events.front().position));
    started = WaitFor([&] { return prefInt(kKeyUltimoNivelJugado) == 1; }, 5);
  }
  ASSERT_TRUE(started) << "level 1 did not start; see " << Snapshot(win, "level1");

  // The shots at their own pace, after the level has settled in. A finger is held at least
  // 0.3 s: the aim follows the finger only on frames that see it held, and a loaded machine's
  // frames can be longer than the script's 0.1 s presses.
  Sleep(1.0);
  auto fire = [&](const std::vector<InputEvent>& events) {
    double clock = events.front().t, downAt = clock;
    for (const InputEvent& e : events) {
      const double due = e.kind == InputEvent::Kind::Up ? std::max(e.t, downAt + 0.3) : e.t;
      Sleep(due - clock);
      clock = due;
      if (e.kind == InputEvent::Kind::Down) downAt = clock;
      const std::string to = "mousemove --window " + win.id + " " + win.At(e.position);
      if (e.kind == InputEvent::Kind::Down && !win.Xdo(to + " mousedown 1")) return false;
      if (e.kind == InputEvent::Kind::Move && !win.Xdo(to)) return false;
      if (e.kind == InputEvent::Kind::Up && !win.Xdo("mouseup 1")) return false;
    }
    return true;
  };
  ASSERT_TRUE(fire(shots));
  ASSERT_TRUE(WaitFor([&] { return prefInt(LevelKey(1).c_str()) >= 1; }, 20))
      << "level 1 was not won by the shots of " << walk.shotsFile << "; see "
      << Snapshot(win, "shots");
  Sleep(1.5);
  ASSERT_TRUE(win.Click(next.events.front().position));
  // The exit fade, the load and the new level's fade in take 3 s on a quiet machine and
  // longer on a busy one: look until the panel is level 2's, as a person would.
  const std::string shot = std::string(BANKSHOT_BINARY) + "-first-minute.png";
  const std::string hud = "[360x130+0+0]";
  std::string differing;
  double pixels = -1;  // below 0 while compare has not given a count
  Sleep(3.0);
  for (int look = 0; look < 20; ++look) {
    EXPECT_TRUE(Sh(OnDisplay("import -window " + win.id + " " + shot))) << "no screenshot";
    differing = Output("compare -metric AE -fuzz 8% '" + shot + hud + "' '" + ref + hud +
                       "' null: 2>&1");
    char* end = nullptr;
    pixels = std::strtod(differing.c_str(), &end);
    if (end == differing.c_str()) pixels = -1;
    if (pixels >= 0 && pixels < 30) break;
    Sleep(1.0);
  }
  // Level 2 as well, from its stored solution, once it is a designed level.
  if (!shots2.empty()) {
    Sleep(1.0);
    ASSERT_TRUE(fire(shots2));
    ASSERT_TRUE(WaitFor([&] { return prefInt(LevelKey(2).c_str()) >= 1; }, 20))
        << "level 2 was not won by the shots of " << walk.level2ShotsFile << "; see "
        << Snapshot(win, "shots2");
  }
  EXPECT_EQ(win.Stop(), 0) << Output("cat " + log);
  ExpectLevel1WonAndLevel2Next(ReadJsonFile(prefsFile), "window", !shots2.empty());
  EXPECT_GE(pixels, 0) << "compare gave no count: " << differing;
  EXPECT_LT(pixels, 30) << differing << " pixels of the level panel differ from level 2's; see "
                        << shot;
  std::printf("first minute in the window: screenshot %s\n", shot.c_str());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Scripted play in the window (`bankshot play --input`) answers the form with a held press
// too: the case a new player met, replayed as the game's own fixed-step run.
TEST(FirstMinuteWindow, ScriptedPlayAnswersTheConsentFormWithAHeldPress) {
#ifndef BANKSHOT_HAS_WINDOW
  GTEST_SKIP() << "no window host in this build";
#endif
  ASSERT_TRUE(Sh("command -v Xvfb >/dev/null && command -v xdotool >/dev/null"))
      << "Xvfb and xdotool are needed (scripts/setup.sh installs them)";
  XServer x;
  ASSERT_TRUE(x.Start()) << "Xvfb did not start";
  gDisplay = x.display;
  const std::string dir = MakeTempDir("held-play");
  ASSERT_FALSE(dir.empty());
  std::ofstream(dir + "/hold.json")
      << HeldScript().Press(3.0, ScreenCentre(ConsentOverlay{}.consentRect)).Text();
  const std::string cmd = OnDisplay(BANKSHOT_BINARY) + " play --input " + dir +
                          "/hold.json --data-dir " + dir + "/data --screenshot " + dir +
                          "/s.png --after 4 --size 640x360 >" + dir + "/out.txt 2>&1";
  ASSERT_TRUE(Sh(cmd)) << cmd << "\n" << Output("cat " + dir + "/out.txt");
  const Json decision = ReadJsonFile(ConsentFilePath(UserDataDir(dir + "/data")));
  ASSERT_TRUE(decision.is_object()) << "no decision stored";
  EXPECT_EQ(decision["decision"], "consent");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// The level select's swipe by a real mouse drag: page 2 comes, so a click where level 1 was
// opens level 11 (open on this saved game), which the saved game then names.
TEST(LevelSelectWindow, ARealDragTurnsThePage) {
#ifndef BANKSHOT_HAS_WINDOW
  GTEST_SKIP() << "no window host in this build";
#endif
  ASSERT_TRUE(Sh("command -v Xvfb >/dev/null && command -v xdotool >/dev/null"))
      << "Xvfb and xdotool are needed (scripts/setup.sh installs them)";
  XServer x;
  ASSERT_TRUE(x.Start()) << "Xvfb did not start";
  gDisplay = x.display;

  // Where things are, from the same scene headless.
  auto host = MakeGameHost(3);
  std::string error;
  ASSERT_TRUE(host->LoadContent(&error)) << error;
  ASSERT_TRUE(host->LoadScene("MainMenu", &error)) << error;
  host->RunFrame();
  const Vec2 levels = ScreenCentre(host->world(), "Canvas/Home/Levels");
  const Vec2 tile1 = ScreenCentre(host->world(), "Canvas/LevelSelect/Botones/Level1");
  const Vec2 tile3 = ScreenCentre(host->world(), "Canvas/LevelSelect/Botones/Level3");

  const std::string dir = MakeTempDir("level-select-window");
  ASSERT_FALSE(dir.empty());
  const std::string data = dir + "/data", log = dir + "/play.log";
  const std::string prefsFile = PrefsFilePath(UserDataDir(data));
  std::filesystem::create_directories(std::filesystem::path(prefsFile).parent_path());
  {
    Json saved = {{"ints", Json::object()}};
    for (int n = 1; n <= 10; ++n) saved["ints"][LevelKey(n)] = 1;
    std::ofstream(prefsFile) << saved.dump();
  }
  auto prefInt = [&](const char* key) {
    const Json j = ReadJsonFile(prefsFile);
    return j.is_object() ? j.value("ints", Json::object()).value(key, 0) : 0;
  };
  Window win;
  win.pid = ::fork();
  if (win.pid == 0) {
    ::setenv("DISPLAY", gDisplay.c_str(), 1);
    ::freopen(log.c_str(), "w", stdout);
    ::freopen(log.c_str(), "a", stderr);
    ::execl(BANKSHOT_BINARY, BANKSHOT_BINARY, "play", "--scene", "MainMenu", "--data-dir",
            data.c_str(), "--size", "1280x720", "--seed", "3", nullptr);
    ::_exit(127);
  }
  ASSERT_GT(win.pid, 0);
  ASSERT_TRUE(WaitFor(
      [&] {
        win.id = Output(OnDisplay("xdotool search --onlyvisible --pid " +
                                  std::to_string(win.pid)) + " 2>/dev/null | head -1");
        while (!win.id.empty() && (win.id.back() == '\n' || win.id.back() == ' ')) win.id.pop_back();
        return !win.id.empty();
      },
      60))
      << "no window; the game said:\n" << Output("cat " + log);
  win.w = 1280;
  win.h = 720;
  Sleep(2.5);  // the menu fades in
  ASSERT_TRUE(win.Click(levels));
  Sleep(1.0);
  // Held on level 3, dragged left a step at a time, let go.
  std::string drag = "mousemove --window " + win.id + " " + win.At(tile3) + " mousedown 1";
  for (int i = 1; i <= 6; ++i)
    drag += " sleep 0.05 mousemove --window " + win.id + " " + win.At({tile3.x - 50.f * i, tile3.y});
  ASSERT_TRUE(win.Xdo(drag + " sleep 0.1 mouseup 1"));
  Sleep(1.5);  // the slide
  ASSERT_TRUE(win.Click(tile1));
  ASSERT_TRUE(WaitFor([&] { return prefInt(kKeyUltimoNivelJugado) != 0; }, 10))
      << "no level started; see " << Snapshot(win, "swipe");
  EXPECT_EQ(prefInt(kKeyUltimoNivelJugado), 11) << "the drag did not turn the page";
  win.Stop();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace bs::test
