// The level's additions played as a person plays them, with held presses (down, then up a
// tenth of a second later) and the Back key: pause, tips, hints from the stored solutions,
// vibrations, and that none of it changes the level's own outcome.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "additions/hint.h"
#include "additions/pause_menu.h"
#include "additions/tips.h"
#include "actors/enemy.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/host/press_system.h"
#include "platform/sdk/sdk_hub.h"
#include "platform/services/haptics.h"
#include "platform/storage/additions_store.h"
#include "platform/storage/pref_store.h"
#include "platform/ui/text.h"
#include "state/game_control.h"
#include "support/game_host.h"
#include "support/held_input.h"

namespace bs::test {
namespace {

using Json = nlohmann::json;

class LevelAdditions : public ::testing::Test {
 protected:
  std::unique_ptr<HeadlessHost> host = MakeGameHost(1);
  Player player{*host};

  World& w() { return host->world(); }
  void Load(const std::string& scene) {
    std::string error;
    ASSERT_TRUE(host->LoadContent(&error)) << error;
    ASSERT_TRUE(host->LoadScene(scene, &error)) << error;
    player.RunFor(0.5);
  }
  // A held press on a UI object, then `after` seconds of play.
  void PressUi(const std::string& path, double after = 0.3) {
    ASSERT_TRUE(w().FindByPath(path) && w().FindByPath(path)->activeInHierarchy()) << path;
    player.Play(HeldScript().Press(0.02, ScreenCentre(w(), path)));
    player.RunFor(after);
  }
  void PressWorld(Vec2 at, double after) {
    player.Play(HeldScript().Press(0.02, WorldToScreen(w(), at)));
    player.RunFor(after);
  }
  void Back(double after = 0.2) {
    player.Play(HeldScript().Back(0.02));
    player.RunFor(after);
  }
  GameControl& gCon() { return *w().FindWithTag("MainCamera")->GetComponent<GameControl>(); }
  bool Active(const std::string& path) {
    Object* o = w().FindByPath(path);
    return o && o->activeInHierarchy();
  }
  AdditionsStore& additions() { return host->additions(); }
  std::vector<Object*> Named(const std::string& name) {
    std::vector<Object*> out;
    for (Object* o : w().objects())
      if (o->name == name && !o->destroyed() && o->activeInHierarchy()) out.push_back(o);
    return out;
  }
};

TEST_F(LevelAdditions, PauseStopsTheLevelsClockAndPressesOnItNeverAimOrFire) {
  Load("Level23");  // a patrol, so the clock shows in a walking enemy
  Enemy* walker = nullptr;
  for (Enemy* e : w().FindAllOfType<Enemy>())
    if (e->speed > 0.f) walker = e;
  auto moved = [&](Vec3 a) {
    const Vec3 b = walker->object().Position();
    return a.x != b.x || a.y != b.y;
  };
  ASSERT_NE(walker, nullptr);
  player.RunFor(0.8);  // he waits a second before he walks
  PressUi("Canvas/HUD/Pause");
  ASSERT_TRUE(Active("Additions/PausePanel"));
  EXPECT_TRUE(w().Paused());
  const Vec3 at = walker->object().Position();
  const double now = w().NowPrecise();
  const uint64_t steps = w().StepCount();
  // Two seconds of pause, with presses on the panel's shade and its title on the way.
  player.Play(HeldScript()
                  .Press(0.1, ScreenCentre(w(), "Additions/PausePanel/Shade") + Vec2{0, -480})
                  .Press(0.6, ScreenCentre(w(), "Additions/PausePanel/Panel/Title")));
  player.RunFor(2.0);
  EXPECT_FALSE(moved(at));
  EXPECT_EQ(w().NowPrecise(), now);
  EXPECT_EQ(w().StepCount(), steps);
  EXPECT_EQ(gCon().disparos, 0);
  EXPECT_FALSE(w().FindWithTag("BalaPlayer"));

  PressUi("Additions/PausePanel/Panel/Resume", 0.5);
  EXPECT_FALSE(Active("Additions/PausePanel"));
  EXPECT_FALSE(w().Paused());
  EXPECT_GT(w().NowPrecise(), now + 0.3);
  EXPECT_TRUE(moved(at));
  // The pause button's own press fired nothing either.
  EXPECT_EQ(gCon().disparos, 0);
}

struct LeaveCase {
  const char* how;  // a panel button, or "back" twice
  const char* scene;
  bool levelSelect;  // the main menu opened on its level-select screen
};

class PauseLeaves : public LevelAdditions, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(PauseLeaves, AsNeitherAWinNorALoss) {
  const LeaveCase& c = GetParam();
  Load("Level9");
  // A shot first, so a level that counted it would have something to count.
  PressWorld({3.f, 3.f}, 0.5);
  ASSERT_EQ(gCon().disparos, 1);
  const std::map<std::string, PrefValue> prefsBefore = host->prefs().Entries();
  if (std::string(c.how) == "back") {
    Back();
    ASSERT_TRUE(Active("Additions/PausePanel"));
    Back(1.5);
  } else {
    PressUi("Canvas/HUD/Pause");
    PressUi(std::string("Additions/PausePanel/Panel/") + c.how, 1.5);
  }
  EXPECT_EQ(w().ActiveScene().name, c.scene);
  EXPECT_FALSE(w().Paused());
  if (std::string(c.scene) == "MainMenu") EXPECT_EQ(!Active("Canvas/Home"), c.levelSelect);
  if (std::string(c.scene) == "Level9") {
    EXPECT_EQ(gCon().disparos, 0);  // a fresh visit
    EXPECT_FALSE(Active("Additions/PausePanel"));
  }
  // No statistics, no medal, no advert: only the last level played, which any start writes.
  std::map<std::string, PrefValue> prefsAfter = host->prefs().Entries();
  prefsAfter.erase("SoundVolume");
  EXPECT_EQ(prefsAfter.size(), prefsBefore.size());
  for (const auto& [key, v] : prefsBefore) EXPECT_TRUE(prefsAfter.count(key)) << key;
  EXPECT_EQ(host->prefs().GetInt("disparos"), 0);
  SdkHub* sdks = FindSdks(w());
  ASSERT_NE(sdks, nullptr);
  EXPECT_EQ(sdks->ShownOverlay(), "");
  EXPECT_FALSE(additions().Has("losses.9"));
}

INSTANTIATE_TEST_SUITE_P(Panel, PauseLeaves,
                         ::testing::Values(LeaveCase{"Restart", "Level9", false},
                                           LeaveCase{"Levels", "MainMenu", true},
                                           LeaveCase{"MainMenu", "MainMenu", false},
                                           LeaveCase{"back", "MainMenu", false}),
                         [](const auto& info) { return std::string(info.param.how); });

TEST_F(LevelAdditions, LevelOnesHandStaysUntilTheFirstShotAndATipCardUntilTheFirstTouch) {
  Load("Level1");
  player.RunFor(0.3);  // tips come once the level has faded in
  EXPECT_TRUE(Active("TipHand"));
  EXPECT_NE(w().FindByPath("Additions/Tip/Text")->GetComponent<Text>()->text.find("Hold"),
            std::string::npos);
  player.RunFor(2.0);  // it loops without a shot
  EXPECT_TRUE(Active("TipHand"));
  PressUi("Canvas/HUD/Pause");  // a press on a control is no shot
  PressUi("Additions/PausePanel/Panel/Restart", 0.8);
  EXPECT_TRUE(Active("TipHand"));
  PressWorld({5.f, 2.f}, 0.3);
  EXPECT_FALSE(Active("TipHand"));
  EXPECT_EQ(additions().GetInt("tip.aim"), 1);

  // Level 2 needs a bank: its card shows, a touch takes it away, a restart does not bring it.
  std::string error;
  ASSERT_TRUE(host->LoadScene("Level2", &error)) << error;
  player.RunFor(0.8);
  ASSERT_TRUE(Active("Additions/Tip"));
  EXPECT_NE(w().FindByPath("Additions/Tip/Text")->GetComponent<Text>()->text.find("wall"),
            std::string::npos);
  PressWorld({0.f, 0.f}, 0.3);
  EXPECT_FALSE(Active("Additions/Tip"));
  EXPECT_EQ(additions().GetInt("tip.bank"), 2);  // seen on level 2
  PressUi("Canvas/HUD/Pause");
  PressUi("Additions/PausePanel/Panel/Restart", 0.8);
  EXPECT_EQ(w().ActiveScene().name, "Level2");
  EXPECT_FALSE(Active("Additions/Tip"));
  // Erase-all brings them back with everything else.
  gCon().BorrarDatos();
  EXPECT_TRUE(additions().Entries().empty());
}

// The shots of a stored solution, as its file records them.
Json SolutionShots(const std::string& stem) {
  std::ifstream in(std::string(BANKSHOT_CONTENT_DIR) + "/solutions/" + stem + ".json");
  return Json::parse(in)["shots"];
}

struct HintCase {
  const char* scene;
  const char* stem;
};

class HintsWinAlong : public LevelAdditions, public ::testing::WithParamInterface<HintCase> {};

// Asks for each shot's hint from the pause panel, aims along the dots it draws (0.2° off, inside
// the 0.3° a player may miss by) and fires: every shot does what the solution's did, and the
// level is won with the solution's medals.
TEST_P(HintsWinAlong, EveryShotKillsAsTheSolutionsDoes) {
  const HintCase& c = GetParam();
  Load(c.scene);
  const Json shots = SolutionShots(c.stem);
  ASSERT_FALSE(shots.empty());
  int kills = 0;
  for (size_t k = 0; k < shots.size(); ++k) {
    SCOPED_TRACE("shot " + std::to_string(k + 1));
    PressUi("Canvas/HUD/Pause");
    PressUi("Additions/PausePanel/Panel/Hint", 0.1);
    Object* gunman = w().FindWithTag("Player");
    const Vec2 from = gunman->Position().XY();
    Vec2 aim;
    if (shots[k]["zone"].is_string()) {
      const std::vector<Object*> pads = Named("HintPad(Clone)");
      ASSERT_EQ(pads.size(), 1u);
      aim = pads[0]->Position().XY();
    } else {
      const std::vector<Object*> dots = Named("HintDot(Clone)");
      ASSERT_GE(dots.size(), 3u);
      const Vec2 d = dots[2]->Position().XY() - from;
      const float a = std::atan2(d.y, d.x) + 0.2f * 3.14159265f / 180.f;
      aim = from + Vec2{std::cos(a), std::sin(a)} * 2.5f;
    }
    PressWorld(aim, 0.2);
    EXPECT_EQ(gCon().disparos, static_cast<int>(k + 1));
    // The bullet's flight, the walk and the kills' count.
    player.RunFor(shots[k]["zone"].is_string() ? 3.5 : 2.5);
    kills += shots[k]["kills"].get<int>();
    EXPECT_EQ(gCon().muertesEnemigas, kills);
  }
  player.RunFor(4.0);
  EXPECT_TRUE(Active("Level/LevelComplete"));
  const int index = w().ActiveScene().buildIndex;
  EXPECT_EQ(host->prefs().GetInt("level" + std::to_string(index)), 3);
  EXPECT_EQ(additions().GetInt("hints.used"), static_cast<int>(shots.size()));
}

INSTANTIATE_TEST_SUITE_P(Chapters, HintsWinAlong,
                         ::testing::Values(HintCase{"Level2", "level02"},
                                           HintCase{"Level14", "level14"},
                                           HintCase{"Level25", "level25"},
                                           HintCase{"Level56", "level56"}),
                         [](const auto& info) { return std::string(info.param.scene); });

TEST_F(LevelAdditions, TheFailedPanelOffersAHintFromTheSecondLossInARow) {
  Load("Level2");
  auto lose = [&] {
    // Straight up, short of every bank that reaches him: three shots spent, no kill.
    for (int i = 0; i < 3; ++i) PressWorld({-6.f, 4.5f}, 1.2);
    player.RunFor(3.0);
    ASSERT_TRUE(Active("Level/LevelFailed"));
  };
  lose();
  EXPECT_FALSE(Active("Level/LevelFailed/Hint"));
  PressUi("Level/LevelFailed/Panel/Retry", 1.5);
  lose();
  ASSERT_TRUE(Active("Level/LevelFailed/Hint"));
  PressUi("Level/LevelFailed/Hint", 0.6);
  EXPECT_EQ(w().ActiveScene().name, "Level2");
  EXPECT_GE(Named("HintDot(Clone)").size(), 3u);
  EXPECT_EQ(gCon().disparos, 0);
  // The dots go after a few seconds; the player plays on.
  player.RunFor(6.0);
  EXPECT_TRUE(Named("HintDot(Clone)").empty());
}

TEST_F(LevelAdditions, VibrationsFollowTheLevelAndTheSwitchStopsThem) {
  Load("Level1");
  const Json shot = SolutionShots("level01")[0];
  PressWorld({shot["aim"][0].get<float>(), shot["aim"][1].get<float>()}, 5.0);
  player.RunFor(4.0);
  ASSERT_TRUE(Active("Level/LevelComplete"));
  const std::vector<std::vector<int>> calls = host->haptics().Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], std::vector<int>{30});  // the shot
  EXPECT_EQ(calls[1], std::vector<int>{40});  // the kill
  EXPECT_EQ(calls[2].size(), 5u);             // three medals

  // Options' "Vibration" by held presses: off, and the next level feels nothing.
  std::string error;
  ASSERT_TRUE(host->LoadScene("MainMenu", &error)) << error;
  player.RunFor(0.5);
  PressUi("Canvas/Home/Options");
  EXPECT_EQ(w().FindByPath("Canvas/Options/Panel/Vibration/Label")->GetComponent<Text>()->text,
            "Vibration: On");
  PressUi("Canvas/Options/Panel/Vibration");
  EXPECT_EQ(w().FindByPath("Canvas/Options/Panel/Vibration/Label")->GetComponent<Text>()->text,
            "Vibration: Off");
  EXPECT_EQ(additions().GetInt("vibration", 1), 0);
  EXPECT_FALSE(host->prefs().Entries().count("vibration"));
  ASSERT_TRUE(host->LoadScene("Level1", &error)) << error;
  player.RunFor(0.5);
  PressWorld({shot["aim"][0].get<float>(), shot["aim"][1].get<float>()}, 3.0);
  EXPECT_EQ(host->haptics().Calls().size(), 3u);
}

TEST_F(LevelAdditions, TheStatisticsScreenCountsHintsOutsideTheStatisticsKeys) {
  Load("Level2");
  PressUi("Canvas/HUD/Pause");
  PressUi("Additions/PausePanel/Panel/Hint");
  PressUi("Canvas/HUD/Pause");
  PressUi("Additions/PausePanel/Panel/Hint");
  EXPECT_EQ(additions().GetInt("hints.used"), 2);
  std::string error;
  ASSERT_TRUE(host->LoadScene("MainMenu", &error)) << error;
  player.RunFor(0.5);
  PressUi("Canvas/Home/Statistics");
  EXPECT_EQ(w().FindByPath("Canvas/Stats/Panel/hintsUsedText")->GetComponent<Text>()->text, "2");
  for (const auto& [key, v] : host->prefs().Entries()) EXPECT_EQ(key.find("hint"), std::string::npos);
}

}  // namespace
}  // namespace bs::test
