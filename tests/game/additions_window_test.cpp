// The pause in the real window, by X events only: a held click on the HUD's pause button
// freezes the level (two screenshots 2 s apart are the same picture), Resume lets it go on,
// and Escape opens the same panel, a second Escape leaves for the main menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/first_minute.h"
#include "support/game_host.h"
#include "support/x_window.h"

namespace bs::test {
namespace {

// Where a UI object is, in the scripts' screen and as an ImageMagick crop of a 1280x720 shot.
struct Place {
  Vec2 centre;
  std::string crop;
};

Place PlaceOf(HeadlessHost& host, const std::string& path) {
  Place p;
  p.centre = ScreenCentre(host.world(), path);
  const Rect r = ComputeScreenRect(*host.world().FindByPath(path), kScriptW, kScriptH);
  const double k = 1280.0 / kScriptW;
  p.crop = "[" + std::to_string(std::lround(r.w * k)) + "x" + std::to_string(std::lround(r.h * k)) +
           "+" + std::to_string(std::lround(r.x * k)) + "+" +
           std::to_string(std::lround((kScriptH - r.y - r.h) * k)) + "]";
  return p;
}

double Differing(const std::string& a, const std::string& b, const std::string& crop) {
  const std::string out =
      Output("compare -metric AE -fuzz 8% '" + a + crop + "' '" + b + crop + "' null: 2>&1");
  char* end = nullptr;
  const double n = std::strtod(out.c_str(), &end);
  return end == out.c_str() ? -1 : n;
}

TEST(AdditionsWindow, PauseByClickFreezesTheLevelAndEscapeTwiceLeaves) {
#ifndef BANKSHOT_HAS_WINDOW
  GTEST_SKIP() << "no window host in this build";
#endif
  ASSERT_TRUE(Sh("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && "
                 "command -v import >/dev/null && command -v compare >/dev/null"))
      << "Xvfb, xdotool and ImageMagick are needed (scripts/setup.sh installs them)";
  XServer x;
  ASSERT_TRUE(x.Start()) << "Xvfb did not start";
  gDisplay = x.display;

  // Where the button and the panel are, from the same layout headless.
  auto layout = MakeGameHost(3);
  std::string error;
  ASSERT_TRUE(layout->LoadContent(&error) && layout->LoadScene("Level23", &error)) << error;
  layout->RunFrame();
  layout->world().FindByPath("Additions/PausePanel")->SetActive(true);
  const Place button = PlaceOf(*layout, "Canvas/HUD/Pause");
  const Place panel = PlaceOf(*layout, "Additions/PausePanel/Panel");
  const Place resume = PlaceOf(*layout, "Additions/PausePanel/Panel/Resume");

  const std::string dir = MakeTempDir("additions-window");
  ASSERT_FALSE(dir.empty());
  // The paused level as the game draws it from a script's held press, to compare the panel with.
  std::ofstream(dir + "/pause.json") << HeldScript().Press(1.0, button.centre).Text();
  const std::string ref = dir + "/paused.png";
  ASSERT_TRUE(Sh(OnDisplay(BANKSHOT_BINARY) + " play --scene Level23 --size 1280x720 --seed 3 " +
                 "--input " + dir + "/pause.json --screenshot " + ref + " --after 2 >/dev/null 2>&1"));

  const std::string data = dir + "/data", log = dir + "/play.log";
  Window win;
  win.pid = ::fork();
  if (win.pid == 0) {
    ::setenv("DISPLAY", gDisplay.c_str(), 1);
    ::freopen(log.c_str(), "w", stdout);
    ::freopen(log.c_str(), "a", stderr);
    ::execl(BANKSHOT_BINARY, BANKSHOT_BINARY, "play", "--scene", "Level23", "--data-dir",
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
  const std::string geometry = Output(OnDisplay("xdotool getwindowgeometry --shell " + win.id));
  std::sscanf(geometry.substr(geometry.find("WIDTH=")).c_str(), "WIDTH=%d", &win.w);
  std::sscanf(geometry.substr(geometry.find("HEIGHT=")).c_str(), "HEIGHT=%d", &win.h);
  ASSERT_EQ(win.w, 1280) << geometry;
  ASSERT_EQ(win.h, 720) << geometry;
  auto shot = [&](const std::string& name) {
    const std::string png = dir + "/" + name + ".png";
    EXPECT_TRUE(Sh(OnDisplay("import -window " + win.id + " " + png))) << "no screenshot";
    return png;
  };
  const std::string whole = "[1280x720+0+0]";

  // The patrol walks from a second in; the panel must come up over a level in motion.
  Sleep(2.5);
  const std::string moving1 = shot("moving1");
  Sleep(0.5);
  const std::string moving2 = shot("moving2");
  EXPECT_GT(Differing(moving1, moving2, whole), 20) << "the level was not moving";

  ASSERT_TRUE(win.Click(button.centre));
  bool up = WaitFor([&] { return Differing(shot("paused1"), ref, panel.crop) < 200; }, 5);
  ASSERT_TRUE(up) << "no pause panel after the click; see " << dir + "/paused1.png";
  const std::string paused1 = shot("paused1");
  Sleep(2.0);
  const std::string paused2 = shot("paused2");
  EXPECT_EQ(Differing(paused1, paused2, whole), 0) << "something moved behind the panel";

  ASSERT_TRUE(win.Click(resume.centre));
  Sleep(1.0);
  const std::string resumed = shot("resumed");
  EXPECT_GT(Differing(paused2, resumed, panel.crop), 1000) << "the panel is still up";
  Sleep(0.5);
  EXPECT_GT(Differing(resumed, shot("resumed2"), whole), 20) << "the level did not go on";

  // Escape: the same panel; Escape again: the main menu, which stores the sound volume.
  ASSERT_TRUE(win.Xdo("key --window " + win.id + " Escape"));
  EXPECT_TRUE(WaitFor([&] { return Differing(shot("escape"), ref, panel.crop) < 200; }, 5))
      << "Escape did not open the pause panel";
  const std::string prefs = PrefsFilePath(UserDataDir(data));
  EXPECT_FALSE(ReadJsonFile(prefs).is_object() &&
               ReadJsonFile(prefs).value("floats", Json::object()).contains("SoundVolume"));
  ASSERT_TRUE(win.Xdo("key --window " + win.id + " Escape"));
  EXPECT_TRUE(WaitFor(
      [&] {
        const Json j = ReadJsonFile(prefs);
        return j.is_object() && j.value("floats", Json::object()).contains("SoundVolume");
      },
      8))
      << "the second Escape did not reach the main menu; see " << shot("menu");
  EXPECT_EQ(win.Stop(), 0) << Output("cat " + log);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace bs::test
