#pragma once
// A newcomer's first minute, played with nothing but pointer presses: the consent form's
// "Consent", the menu's Levels, level 1, the level's shots, Next, and level 2's shots once
// level 2 is a designed level with a stored solution. The walk runs headless and learns where
// each press lands (on the scripts' 1920 x 1080 screen); the window test makes the same presses
// with X events.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/register_game.h"
#include "platform/data/register_platform.h"
#include "platform/host/headless_host.h"
#include "platform/host/press_system.h"
#include "platform/sdk/sdk_hub.h"
#include "platform/storage/pref_store.h"
#include "platform/storage/user_data_dir.h"
#include "platform/ui/button.h"
#include "state/pref_keys.h"
#include "support/held_input.h"

namespace bs::test {

// Level n's shots: its stored solution when there is one (content/solutions/<scene file
// stem>.json, e.g. level01.json); for level 1 without one, the test's own for the stand-in
// level, and "" for level 2 without one.
inline std::string LevelShotsFile(const World& w, int n) {
  const SceneEntry* e = w.sceneList().ByIndex(n);
  if (e) {
    const std::string stem = std::filesystem::path(e->file).stem().string();
    const std::string solution = std::string(BANKSHOT_CONTENT_DIR) + "/solutions/" + stem + ".json";
    if (stem.rfind("level", 0) == 0 && std::filesystem::exists(solution)) return solution;
  }
  return n == 1 ? std::string(BANKSHOT_SOURCE_DIR) + "/tests/data/first_minute_level1.json" : "";
}
inline std::string Level1ShotsFile(const World& w) { return LevelShotsFile(w, 1); }

// What the walk pressed, in order, with game times from the start of the run.
struct WalkStep {
  std::string what;
  std::vector<InputEvent> events;  // screen pixels; t from the start of the run
};

inline std::string MakeTempDir(const std::string& name) {
  std::string pattern = ::testing::TempDir() + "/bankshot-" + name + "-XXXXXX";
  return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

inline Json ReadJsonFile(const std::string& path) {
  std::ifstream in(path);
  return in ? Json::parse(in, nullptr, false) : Json();
}

class FirstMinuteWalk {
 public:
  std::string dataDir = MakeTempDir("first-minute");
  std::unique_ptr<HeadlessHost> host;
  std::vector<WalkStep> steps;
  std::string shotsFile;
  std::string level2ShotsFile;  // "" while level 2 is a stand-in
  double levelStart = 0;  // game time level 1 began
  // The form came up before the menu, so until it does a press lands on nothing.
  bool formOverTheLoader = false;

  FirstMinuteWalk() {
    HeadlessOptions o;
    o.contentDir = BANKSHOT_CONTENT_DIR;
    o.seed = 3;
    o.network = "local";
    o.useFileStore = true;
    o.dataDir = dataDir;
    host = std::make_unique<HeadlessHost>(o, [](Registry& r) {
      RegisterPlatformComponents(r);
      RegisterGameComponents(r);
    });
  }
  ~FirstMinuteWalk() {
    host.reset();
    std::error_code ec;
    if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ec);
  }

  World& world() { return host->world(); }
  SdkHub& Sdks() { return *FindSdks(world()); }
  const std::string& Scene() { return world().ActiveScene().name; }
  bool Until(const std::function<bool()>& done, double seconds) {
    const double end = world().NowPrecise() + seconds;
    while (!done() && world().NowPrecise() < end) host->RunFrame();
    return done();
  }
  bool Live(const std::string& path) {
    Object* o = world().FindByPath(path);
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    return b && b->IsLive() && b->interactable;
  }

  // Plays pointer events whose times are from now, and keeps them for the replays.
  void Play(const std::string& what, std::vector<InputEvent> events, double runFor) {
    const double now = world().NowPrecise();
    for (InputEvent& e : events) e.t += now;
    steps.push_back({what, events});
    script_ = std::make_unique<ScriptedPointer>(events);
    host->SetScript(script_.get());
    const double end = now + runFor - 1e-6;
    while (world().NowPrecise() < end && !host->QuitRequested()) host->RunFrame();
  }
  void Press(const std::string& what, Vec2 at, double settle = 0.3) {
    Play(what, HeldScript().Press(0.05, at).Events(), 0.05 + kHold + settle);
  }

  // The whole walk; false with a failure recorded by gtest.
  void Run() {
    ASSERT_FALSE(dataDir.empty());
    std::string error;
    ASSERT_TRUE(host->LoadContent(&error)) << error;
    ASSERT_TRUE(host->LoadScene(0, &error)) << error;

    ASSERT_TRUE(Until([&] { return Sdks().consent().Overlay().visible; }, 5))
        << "no consent form";
    formOverTheLoader = Scene() == "Loader";
    Press("consent", ScreenCentre(Sdks().consent().Overlay().consentRect));
    ASSERT_EQ(Sdks().Describe()["consent"]["decision"], "consent");

    ASSERT_TRUE(Until([&] { return Scene() == "MainMenu" && Live("Canvas/Home/Levels"); }, 5));
    host->Run(1.2);  // the menu fades in
    Press("Levels", ScreenCentre(world(), "Canvas/Home/Levels"));
    const std::string level1 = "Canvas/LevelSelect/Botones/Level1";
    ASSERT_TRUE(Live(level1)) << "level 1 is locked on a fresh game";
    Press("level 1", ScreenCentre(world(), level1));
    ASSERT_TRUE(Until([&] { return Scene() == "Level1"; }, 3)) << "level 1 did not load";
    levelStart = world().NowPrecise();

    // The shots, their world points seen through the level's camera.
    shotsFile = Level1ShotsFile(world());
    ASSERT_TRUE(PlayShots("level 1's shots from " + shotsFile, shotsFile));
    ASSERT_TRUE(Until([&] { return Live("Level/LevelComplete/Panel/Next"); }, 20))
        << "level 1 was not won by " << shotsFile;
    host->Run(0.5);
    Press("Next", ScreenCentre(world(), "Level/LevelComplete/Panel/Next"));
    ASSERT_TRUE(Until([&] { return Scene() == "Level2"; }, 3)) << "Next did not lead on";
    host->Run(0.5);
    // Level 2 too, from its stored solution, once it is a designed level.
    level2ShotsFile = LevelShotsFile(world(), 2);
    if (!level2ShotsFile.empty()) {
      host->Run(1.0);
      ASSERT_TRUE(PlayShots("level 2's shots from " + level2ShotsFile, level2ShotsFile));
      ASSERT_TRUE(Until([&] { return Live("Level/LevelComplete/Panel/Next"); }, 20))
          << "level 2 was not won by " << level2ShotsFile;
      host->Run(0.5);
    }
    host->Flush();
  }

  // A solution's pointer events, their world points seen through the level's camera.
  bool PlayShots(const std::string& what, const std::string& file) {
    std::string error;
    std::vector<InputEvent> shots;
    if (!LoadInputScript(file, &shots, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    double last = 0;
    for (InputEvent& e : shots) {
      if (e.kind != InputEvent::Kind::Down && e.kind != InputEvent::Kind::Move &&
          e.kind != InputEvent::Kind::Up) {
        ADD_FAILURE() << file << ": pointer events only";
        return false;
      }
      if (e.hasPosition && e.worldPosition) e.position = WorldToScreen(world(), e.position);
      e.worldPosition = false;
      last = std::max(last, e.t);
    }
    Play(what, shots, last + 0.1);
    return true;
  }

  // Every press of the walk as one input script, times from the start of the run.
  std::string ScriptText() const {
    HeldScript all;
    for (const WalkStep& s : steps)
      for (const InputEvent& e : s.events) {
        if (e.kind == InputEvent::Kind::Down) all.Down(e.t, e.position);
        if (e.kind == InputEvent::Kind::Move) all.Move(e.t, e.position);
        if (e.kind == InputEvent::Kind::Up) all.Up(e.t);
      }
    return all.Text();
  }

 private:
  std::unique_ptr<ScriptedPointer> script_;
};

// What the saved game must say after the walk: a medal on level 1, and level 2 next.
inline void ExpectLevel1WonAndLevel2Next(const Json& prefs, const std::string& where,
                                         bool level2Won = false) {
  ASSERT_TRUE(prefs.is_object()) << where << ": no saved game";
  const Json ints = prefs.value("ints", Json::object());
  EXPECT_GE(ints.value(LevelKey(1), 0), 1) << where << ": no medal on level 1";
  if (level2Won) {
    EXPECT_GE(ints.value(LevelKey(2), 0), 1) << where << ": no medal on level 2";
    EXPECT_EQ(ints.value(kKeyUltimoNivelJugado, 0), 3) << where << ": level 3 is not next";
    EXPECT_GE(ints.value(kKeyDisparos, 0), 2) << where;
  } else {
    EXPECT_EQ(ints.value(kKeyUltimoNivelJugado, 0), 2) << where << ": level 2 is not next";
    EXPECT_GE(ints.value(kKeyDisparos, 0), 1) << where;
  }
}

}  // namespace bs::test
