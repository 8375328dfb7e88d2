// The game walked through headless on its real content: loader, main menu, levels, the
// statistics screen and back, as a player's presses would take it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/register_game.h"
#include "level/level_control.h"
#include "platform/audio/audio_source.h"
#include "platform/data/register_platform.h"
#include "platform/host/headless_host.h"
#include "platform/input/scripted_pointer.h"
#include "platform/services/log.h"
#include "platform/services/settings.h"
#include "platform/storage/pref_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "state/game_control.h"
#include "state/pref_keys.h"
#include "support/game_host.h"
#include "support/scratch.h"

namespace bs::test {
namespace {

// Where the stored solution of a designed level aims its first shot: the tests play the
// levels as they are, whatever their layout.
Vec2 SolutionAim(int level) {
  char name[32];
  std::snprintf(name, sizeof name, "/solutions/level%02d.json", level);
  std::ifstream in(std::string(BANKSHOT_CONTENT_DIR) + name);
  const Json s = Json::parse(in, nullptr, false);
  if (s.is_discarded()) {
    ADD_FAILURE() << "no solution of level " << level;
    return {};
  }
  for (const auto& e : s["events"])
    if (e["type"] == "down") return {e["world"][0].get<float>(), e["world"][1].get<float>()};
  ADD_FAILURE() << "no shot in the solution of level " << level;
  return {};
}

class Flow : public ::testing::Test {
 protected:
  std::unique_ptr<HeadlessHost> host;
  std::unique_ptr<ScriptedPointer> script;

  // The game from its first scene, on a memory store that `prefs` may fill first.
  void Start(const std::function<void(PrefStore&)>& prefs = {}) {
    host = MakeGameHost(5);
    std::string error;
    ASSERT_TRUE(host->LoadContent(&error)) << error;
    // The consent form would hold the screen; the consent flow has tests of its own.
    host->settings().Set("consent.geography", "other");
    if (prefs) prefs(host->prefs());
    ASSERT_TRUE(host->LoadScene(0, &error)) << error;
  }

  World& world() { return host->world(); }
  PrefStore& prefs() { return host->prefs(); }
  const std::string& Scene() { return world().ActiveScene().name; }

  // Frames until `done` holds; false after `seconds` without it.
  bool Until(const std::function<bool()>& done, double seconds = 10) {
    const double end = world().NowPrecise() + seconds;
    while (!done()) {
      if (world().NowPrecise() > end) return false;
      host->RunFrame();
    }
    return true;
  }
  void RunFor(double seconds) {
    const double end = world().NowPrecise() + seconds - 1e-6;
    while (world().NowPrecise() < end) host->RunFrame();
  }
  bool ReachScene(const std::string& name, double seconds = 5) {
    return Until([&] { return Scene() == name; }, seconds);
  }

  // A press on a button as a finger would: nothing when it is hidden or locked.
  bool Click(const std::string& path) {
    Object* o = world().FindByPath(path);
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    if (!b || !b->IsLive() || !b->interactable) return false;
    b->Click();
    return true;
  }

  // Aim at a world point for 0.3 s and let go.
  void Shoot(Vec2 aim) {
    const double t = world().NowPrecise();
    std::ostringstream s;
    s << R"({"events": [{"t": )" << t + 0.1 << R"(, "type": "down", "world": [)" << aim.x << ", "
      << aim.y << R"(]}, {"t": )" << t + 0.4 << R"(, "type": "up"}]})";
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(s.str(), "shot", &events, &error)) << error;
    script = std::make_unique<ScriptedPointer>(std::move(events));
    host->SetScript(script.get());
    RunFor(0.5);
  }

  Object* Find(const std::string& path) { return world().FindByPath(path); }
  std::string TextAt(const std::string& path) {
    Object* o = Find(path);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : "<no text at " + path + ">";
  }
  bool Active(const std::string& path) {
    Object* o = Find(path);
    return o && o->activeInHierarchy();
  }
  AudioSource* Music() {
    Object* m = world().FindByName("Music(Clone)");
    return m ? m->GetComponent<AudioSource>() : nullptr;
  }
  GameControl* Controller() {
    Object* cam = world().FindWithTag("MainCamera");
    return cam ? cam->GetComponent<GameControl>() : nullptr;
  }
  int CountLog(const std::string& text) {
    int n = 0;
    for (const LogLine& l : host->log().Lines()) n += l.text == text ? 1 : 0;
    return n;
  }
  int Hosts() { return static_cast<int>(world().FindAllWithTag("Persistent").size()); }
};

TEST_F(Flow, FirstScenesOfTheGame) {
  Start();
  EXPECT_EQ(Scene(), "Loader");
  EXPECT_EQ(Hosts(), 1);
  RunFor(1.0);
  EXPECT_EQ(Scene(), "Loader");
  ASSERT_TRUE(ReachScene("MainMenu", 0.1));
  EXPECT_EQ(Hosts(), 1);
  ASSERT_NE(Music(), nullptr);
  host->RunFrame();
  // The sound slider stores its value from the menu's first frame on.
  EXPECT_FLOAT_EQ(prefs().GetFloat(kKeySoundVolume, -1.f), 0.5f);
  RunFor(1.1);
  EXPECT_TRUE(Music()->isPlaying());
  EXPECT_FLOAT_EQ(Music()->volume, 0.5f);
  // The menu opens on its home page; Continue on a fresh store is the first level.
  EXPECT_TRUE(Active("Canvas/Home"));
  EXPECT_FALSE(Active("Canvas/Options"));
  EXPECT_FALSE(Active("Canvas/Stats"));
  ASSERT_TRUE(Click("Canvas/Home/Continue"));
  ASSERT_TRUE(ReachScene("Level1", 1.1));
  host->RunFrame();
  EXPECT_EQ(prefs().GetInt(kKeyUltimoNivelJugado), 1);
  EXPECT_EQ(Hosts(), 1);
}

TEST_F(Flow, TwoLevelsWonInARowThenTheLevelSelectShowsThem) {
  Start();
  ASSERT_TRUE(ReachScene("MainMenu"));
  ASSERT_TRUE(Click("Canvas/Home/Continue"));
  ASSERT_TRUE(ReachScene("Level1"));
  host->RunFrame();

  // Level 1 is the direct shot of its stored solution: 50 kill points and two of its three
  // shots left, 90 in all, which earns all three medals (50, 70 and 90).
  Shoot(SolutionAim(1));
  ASSERT_TRUE(Until([&] { return Active("Level/LevelComplete"); }));
  EXPECT_FALSE(Active("Level/LevelFailed"));
  EXPECT_EQ(TextAt("Level/LevelComplete/Panel/Kills"), "50");
  EXPECT_EQ(TextAt("Level/LevelComplete/Panel/AmmoBonus"), "40");
  ASSERT_TRUE(Until([&] { return TextAt("Level/LevelComplete/Panel/Total") == "90"; }, 4));
  EXPECT_EQ(prefs().GetInt(LevelKey(1)), 3);
  EXPECT_EQ(prefs().GetInt(kKeyUltimoNivelJugado), 2);
  EXPECT_EQ(prefs().GetInt(kKeyDisparos), 1);
  EXPECT_EQ(prefs().GetInt(kKeyTotalScore), 50);
  EXPECT_EQ(TextAt("Level/LevelComplete/Panel/Medal1/Points"), "50");
  auto medal = [&](int k) {
    return Find("Level/LevelComplete/Panel/Medal" + std::to_string(k))
        ->GetComponent<Image>()
        ->color;
  };
  EXPECT_EQ(medal(1), (Color{1, 1, 1, 1}));
  EXPECT_EQ(medal(3), (Color{1, 1, 1, 1}));

  ASSERT_TRUE(Click("Level/LevelComplete/Panel/Next"));
  RunFor(0.9);
  EXPECT_EQ(Scene(), "Level1");  // the exit fade has its second
  ASSERT_TRUE(ReachScene("Level2", 0.2));
  host->RunFrame();

  // Level 2 is a bank shot.
  Shoot(SolutionAim(2));
  ASSERT_TRUE(Until([&] { return Active("Level/LevelComplete"); }));
  EXPECT_EQ(prefs().GetInt(LevelKey(2)), 3);
  EXPECT_EQ(prefs().GetInt(kKeyDisparos), 2);

  ASSERT_TRUE(Click("Level/LevelComplete/Panel/Menu"));
  ASSERT_TRUE(ReachScene("MainMenu", 1.1));
  host->RunFrame();
  ASSERT_TRUE(Click("Canvas/Home/Levels"));
  host->RunFrame();
  ASSERT_FALSE(Active("Canvas/Home"));
  const std::string strip = "Canvas/LevelSelect/Botones/";
  auto open = [&](int n) {
    return Find(strip + "Level" + std::to_string(n))->GetComponent<Button>()->interactable;
  };
  auto lit = [&](int n, int k) {
    return Find(strip + "Level" + std::to_string(n) + "/Medal" + std::to_string(k))
               ->GetComponent<Image>()
               ->color == Color{1, 1, 1, 1};
  };
  EXPECT_TRUE(open(1));
  EXPECT_TRUE(open(2));
  EXPECT_TRUE(open(3));
  EXPECT_FALSE(open(4));
  EXPECT_TRUE(lit(1, 1));
  EXPECT_TRUE(lit(1, 3));
  EXPECT_TRUE(lit(2, 1));
  EXPECT_FALSE(lit(3, 1));
  EXPECT_FALSE(Active("Canvas/LevelSelect/Prev"));
  EXPECT_FALSE(Click("Canvas/LevelSelect/Botones/Level4"));  // locked

  const float x0 = Find("Canvas/LevelSelect/Botones")->localPosition.x;
  ASSERT_TRUE(Click("Canvas/LevelSelect/Next"));
  ASSERT_TRUE(Until([&] { return Active("Canvas/LevelSelect/Prev"); }, 1));
  EXPECT_EQ(TextAt("Canvas/LevelSelect/Page"), "2/8");
  EXPECT_NEAR(Find("Canvas/LevelSelect/Botones")->localPosition.x, x0 - 2123.f, 0.01f);

  // Back to page 1 and into level 3 from its button.
  ASSERT_TRUE(Click("Canvas/LevelSelect/Prev"));
  ASSERT_TRUE(Until([&] { return !Active("Canvas/LevelSelect/Prev"); }, 1));
  ASSERT_TRUE(Click(strip + "Level3"));
  ASSERT_TRUE(ReachScene("Level3", 1.1));
}

TEST_F(Flow, ALossShowsTheCauseAndAnAdvertThenRetryStartsAfresh) {
  Start();
  ASSERT_TRUE(ReachScene("MainMenu"));
  ASSERT_TRUE(Click("Canvas/Home/Continue"));
  ASSERT_TRUE(ReachScene("Level1"));
  host->RunFrame();
  Controller()->ammo = 1;
  Shoot({-6.f, 4.f});  // straight up: it stops at the wall under the HUD and the enemy stands
  ASSERT_TRUE(Until([&] { return Active("Level/LevelFailed"); }));
  EXPECT_FALSE(Active("Level/LevelComplete"));
  EXPECT_EQ(TextAt("Level/LevelFailed/Panel/FailText"), "No ammo!");
  EXPECT_EQ(CountLog("Showing interstitial ad."), 1);
  EXPECT_EQ(Controller()->noAmmoFail, 1);
  EXPECT_EQ(prefs().GetInt(kKeyNoAmmoFail, -1), -1);  // a loss saves nothing
  EXPECT_EQ(prefs().GetInt(kKeyUltimoNivelJugado), 1);

  ASSERT_TRUE(Click("Level/LevelFailed/Panel/Retry"));
  ASSERT_TRUE(Until([&] { return Controller() && Controller()->noAmmoFail == 0; }, 1.1));
  EXPECT_EQ(Scene(), "Level1");
  host->RunFrame();
  EXPECT_FALSE(Active("Level/LevelFailed"));
  EXPECT_EQ(Controller()->ammo, 3);  // level 1's own three shots
  EXPECT_EQ(Hosts(), 1);
}

TEST_F(Flow, LastLevelLeadsToTheStatisticsAndBackThroughTheLoader) {
  Start([](PrefStore& p) {
    p.SetInt(kKeyUltimoNivelJugado, 80);
    p.SetInt(LevelKey(1), 3);
    p.SetInt(LevelKey(2), 2);
    p.SetInt(kKeyTotalScore, 1000);
    p.SetFloat(kKeyMusicVolume, 0.3f);
  });
  ASSERT_TRUE(ReachScene("MainMenu"));
  RunFor(1.2);
  ASSERT_NE(Music(), nullptr);
  EXPECT_FLOAT_EQ(Music()->volume, 0.3f);
  ASSERT_TRUE(Click("Canvas/Home/Continue"));
  ASSERT_TRUE(ReachScene("Level80", 1.1));
  host->RunFrame();
  // Level 80's kills are counted as if its shots had landed, worth its third medal.
  GameControl* g = Controller();
  g->muertesEnemigas = Find("Level")->GetComponent<LevelControl>()->muertesEnemigasParaPasarNivel;
  const int points = Find("Level")->GetComponent<LevelControl>()->pointsToMedalla3;
  g->puntos = points;
  ASSERT_TRUE(Until([&] { return Active("Level/LevelComplete"); }, 1));
  EXPECT_EQ(prefs().GetInt(kKeyUltimoNivelJugado), 81);
  EXPECT_EQ(prefs().GetInt(LevelKey(80)), 3);

  ASSERT_TRUE(Click("Level/LevelComplete/Panel/Next"));
  ASSERT_TRUE(ReachScene("FinalStats", 1.1));
  host->RunFrame();
  EXPECT_EQ(TextAt("Canvas/Stats/Panel/totalMedallsText"), "8");
  EXPECT_EQ(TextAt("Canvas/Stats/Panel/totalScoreText"), std::to_string(1000 + points));
  EXPECT_EQ(TextAt("Canvas/Stats/Panel/shotsText"), "0");
  RunFor(1.2);
  EXPECT_TRUE(Music()->isPlaying());
  EXPECT_FLOAT_EQ(Music()->volume, 0.f);

  ASSERT_TRUE(Click("Canvas/Stats/Panel/Back"));
  ASSERT_TRUE(ReachScene("Loader", 1.1));
  host->RunFrame();
  EXPECT_FALSE(Music()->isPlaying());  // stopped in the loader
  EXPECT_EQ(Hosts(), 1);               // its copy of the host removed itself
  ASSERT_TRUE(ReachScene("MainMenu", 1.1));
  RunFor(1.2);
  EXPECT_TRUE(Music()->isPlaying());
  EXPECT_FLOAT_EQ(Music()->volume, 0.3f);
  EXPECT_EQ(Hosts(), 1);
  EXPECT_EQ(CountLog("Loading the interstitial ad."), 1);  // the first host's advert is kept

  // Continue after the last level opens the statistics screen again.
  ASSERT_TRUE(Click("Canvas/Home/Continue"));
  ASSERT_TRUE(ReachScene("FinalStats", 1.1));
}

TEST_F(Flow, StatisticsPageOfTheMenuAndErasingAllData) {
  Start([](PrefStore& p) {
    p.SetInt(LevelKey(1), 2);
    p.SetInt(kKeyUltimoNivelJugado, 2);
    p.SetInt(kKeyRicochets, 17);
  });
  ASSERT_TRUE(ReachScene("MainMenu"));
  RunFor(1.2);
  ASSERT_TRUE(Click("Canvas/Home/Statistics"));
  host->RunFrame();
  EXPECT_FALSE(Active("Canvas/Home"));
  EXPECT_EQ(TextAt("Canvas/Stats/Panel/ricochetsText"), "17");
  EXPECT_EQ(TextAt("Canvas/Stats/Panel/totalMedallsText"), "2");
  EXPECT_FLOAT_EQ(Music()->volume, 0.f);
  ASSERT_TRUE(Click("Canvas/Stats/Panel/Back"));
  ASSERT_TRUE(ReachScene("Loader", 1.1));
  ASSERT_TRUE(ReachScene("MainMenu", 1.1));
  RunFor(1.2);
  EXPECT_FLOAT_EQ(Music()->volume, 0.5f);

  // Erase sits behind a confirmation.
  ASSERT_TRUE(Click("Canvas/Home/Options"));
  host->RunFrame();
  ASSERT_TRUE(Click("Canvas/Options/Panel/Erase"));
  host->RunFrame();
  ASSERT_TRUE(Click("Canvas/Options/Confirm/Panel/No"));
  host->RunFrame();
  EXPECT_FALSE(Active("Canvas/Options/Confirm"));
  EXPECT_EQ(prefs().GetInt(LevelKey(1)), 2);
  ASSERT_TRUE(Click("Canvas/Options/Panel/Erase"));
  host->RunFrame();
  ASSERT_TRUE(Click("Canvas/Options/Confirm/Panel/Yes"));
  EXPECT_EQ(prefs().GetInt(LevelKey(1), -1), -1);
  RunFor(1.1);
  EXPECT_EQ(Scene(), "MainMenu");
  ASSERT_TRUE(Until([&] { return Active("Canvas/Home"); }, 0.2));  // the menu again
  ASSERT_TRUE(Click("Canvas/Home/Continue"));
  ASSERT_TRUE(ReachScene("Level1", 1.1));
}

// The same walk as a player's script through the real binary: bankshot sim from the loader.
TEST(FlowSim, ScriptFromTheLoaderIntoTheFirstLevelAndItsWin) {
  const std::string base = bs::test::Scratch() + "/bankshot-flow";
  const Vec2 aim = SolutionAim(1);
  std::ofstream(base + ".input.json") << R"({"events": [
      {"t": 0.6, "type": "consent", "action": "consent"},
      {"t": 1.5, "type": "click", "path": "Canvas/Home/Continue"},
      {"t": 3.0, "type": "down", "world": [)" << aim.x << ", " << aim.y << R"(]},
      {"t": 3.3, "type": "up"},
      {"t": 11.0, "type": "click", "path": "Level/LevelComplete/Panel/Next"}]})";
  const std::string cmd = std::string(BANKSHOT_BINARY) +
                          " sim Loader --seconds 13 --seed 2 --content " + BANKSHOT_CONTENT_DIR +
                          " --input " + base + ".input.json --dump " + base + ".dump.json 2>" +
                          base + ".err";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  std::ifstream in(base + ".dump.json");
  const Json d = Json::parse(in, nullptr, false);
  ASSERT_FALSE(d.is_discarded());
  EXPECT_EQ(d["scene"]["name"], "Level2");
  EXPECT_EQ(d["scriptProblems"], Json::array());
  EXPECT_EQ(d["prefs"]["ints"]["level1"], 3);
  EXPECT_EQ(d["prefs"]["ints"]["UltimoNivelJugado"], 2);
  EXPECT_EQ(d["prefs"]["ints"]["disparos"], 1);
  EXPECT_FLOAT_EQ(d["prefs"]["floats"]["SoundVolume"].get<float>(), 0.5f);
  int hosts = 0;
  for (const Json& o : d["objects"]) hosts += o["tag"] == "Persistent" ? 1 : 0;
  EXPECT_EQ(hosts, 1);
}

TEST(FlowContent, GeneratedMenuScenesAndSceneListAreUpToDate) {
  if (std::system("python3 --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  for (const char* tool :
       {"tools/gen_menu_scenes.py", "tools/gen_scene_list.py", "tools/gen_levels.py"}) {
    const std::string cmd = std::string("python3 ") + BANKSHOT_SOURCE_DIR + "/" + tool + " --check";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
}

}  // namespace
}  // namespace bs::test
