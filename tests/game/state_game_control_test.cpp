/*
 * Checks the stored key names and the counters, saves, scene jumps and network gate of the game's
 * control object, reached through the fixture as gCon. The tests set its fields or the store
 * directly, call one method or run frames, then read back the store, the active scene or the quit
 * flag. Clamping, scene loads and the quit show up only as frames run, so a frame or a measured
 * wait comes before those checks. SaveStats and the erase work at once, and their results are read
 * without one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "platform/storage/pref_store.h"
#include "state/pref_keys.h"
#include "support/game_fixture.h"

namespace bs::test {
namespace {

// The set drops duplicates, so its size matches the list's only if no two keys are equal.
TEST(PrefKeys, NinetyDistinctKeysWithPlainLevelNumbers) {
  EXPECT_EQ(LevelKey(1), "level1");
  EXPECT_EQ(LevelKey(10), "level10");
  EXPECT_EQ(LevelKey(80), "level80");
  const auto& keys = AllPrefKeys();
  EXPECT_EQ(keys.size(), 90u);
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 90u);
}

// Ammo put in before a frame, and the ammo expected after it.
struct ClampCase {
  int start;
  int seen;
};

class AmmoClamp : public GameFixture, public ::testing::TestWithParam<ClampCase> {};

TEST_P(AmmoClamp, BringsAmmoIntoZeroToSixAtTheNextFrame) {
  AddMainCamera();
  gCon->ammo = GetParam().start;
  Frame();
  EXPECT_EQ(gCon->ammo, GetParam().seen);
}

// Covers values past each end (15 becomes 6, -2 becomes 0), both limits themselves, and 3, which
// must pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Values, AmmoClamp,
                         ::testing::Values(ClampCase{15, 6}, ClampCase{8, 6}, ClampCase{6, 6},
                                           ClampCase{3, 3}, ClampCase{0, 0}, ClampCase{-2, 0}));

class GameControlTest : public GameFixture, public ::testing::Test {
 protected:
  PrefStore& prefs() { return svc.prefs; }
};

// The starting ammo of 15 lies above the clamp, so it can be read only before the first frame;
// after it the value is 6.
TEST_F(GameControlTest, DefaultsAreTheLevelStart) {
  AddMainCamera();
  EXPECT_EQ(gCon->ammo, 15);
  EXPECT_EQ(gCon->maximosRebotes, 5);
  Frame();
  EXPECT_EQ(gCon->ammo, 6);
}

TEST_F(GameControlTest, SaveStatsOnAFreshStore) {
  AddMainCamera();
  gCon->disparos = 4;
  gCon->contadorRebotes = 6;
  gCon->puntos = 100;
  gCon->maximosRebotes = 5;
  gCon->SaveStats();
  EXPECT_EQ(prefs().GetInt(kKeyDisparos), 4);
  EXPECT_EQ(prefs().GetInt(kKeyRicochets), 6);
  EXPECT_EQ(prefs().GetInt(kKeyTotalScore), 100);
  EXPECT_EQ(prefs().GetInt(kKeyRebotesMaximos), 5);
  for (const char* k : {kKeyKillsYourself, kKeyKillsByEnemy, kKeyNoAmmoFail}) {
    EXPECT_EQ(prefs().GetInt(k, -1), 0) << k;  // written, not merely absent
  }
}

TEST_F(GameControlTest, SaveStatsAddsToWhatIsStoredAndKeepsTheHighestLimit) {
  AddMainCamera();
  // The bounce limit is kept as a maximum, not a sum: 7 stored and 5 in the level stays 7, while 9
  // in the level raises it to 9.
  struct {
    int stored, level, expected;
  } limits[] = {{7, 5, 7}, {7, 9, 9}, {7, 7, 7}};
  for (const auto& c : limits) {
    prefs().SetInt(kKeyRebotesMaximos, c.stored);
    gCon->maximosRebotes = c.level;
    gCon->SaveStats();
    EXPECT_EQ(prefs().GetInt(kKeyRebotesMaximos), c.expected) << c.stored << " vs " << c.level;
  }

  prefs().DeleteAll();
  const std::pair<const char*, int GameControl::*> sums[] = {
      {kKeyRicochets, &GameControl::contadorRebotes},
      {kKeyDisparos, &GameControl::disparos},
      {kKeyTotalScore, &GameControl::puntos},
      {kKeyKillsYourself, &GameControl::playerMuertePlayer},
      {kKeyKillsByEnemy, &GameControl::enemyMuertePlayer},
      {kKeyNoAmmoFail, &GameControl::noAmmoFail},
  };
  // Each field gets its own number, 1 to 6, so a total saved under the wrong key shows: ricochets
  // must end at 1001 and shots at 1002. The second loop restarts v and relies on the same order.
  int v = 1;
  for (const auto& [key, field] : sums) {
    prefs().SetInt(key, 1000);
    gCon->*field = v++;
  }
  gCon->SaveStats();
  v = 1;
  for (const auto& [key, field] : sums) EXPECT_EQ(prefs().GetInt(key), 1000 + v++) << key;
}

// INT_MAX plus 1 must come out as INT_MIN. Overflow of a plain signed int is undefined in C++, so
// the sum can't rely on ordinary int addition.
TEST_F(GameControlTest, SaveStatsWrapsLikeA32BitSum) {
  AddMainCamera();
  prefs().SetInt(kKeyTotalScore, INT_MAX);
  gCon->puntos = 1;
  gCon->SaveStats();
  EXPECT_EQ(prefs().GetInt(kKeyTotalScore), INT_MIN);
}

// Swaps real scene loading for a loader that notes each build index in `loaded` and adds just a
// main camera. Levels use indices 1 to 81 and the menu 90.
class SceneLoads : public GameControlTest {
 protected:
  std::vector<int> loaded;
  void SetUp() override {
    SceneList list;
    for (int i = 1; i <= 81; ++i) list.entries.push_back({i, "Level" + std::to_string(i), ""});
    list.entries.push_back({90, "MainMenu", ""});
    world->SetSceneList(list);
    world->SetSceneLoader([this](World& w, const SceneEntry& e, std::string*) {
      loaded.push_back(e.buildIndex);
      AddMainCamera();
      return true;
    });
    AddMainCamera();
    Frame();
  }
};

// The store starts without a last level, so the first call falls back to 1; the second follows the
// stored 81.
TEST_F(SceneLoads, ContinueLoadsTheLastLevelPlayedOrTheFirst) {
  gCon->CargarUltimoNivelJugado();
  Frame();
  prefs().SetInt(kKeyUltimoNivelJugado, 81);
  gCon->CargarUltimoNivelJugado();
  Frame();
  EXPECT_EQ(loaded, (std::vector<int>{1, 81}));
}

TEST_F(SceneLoads, EraseAllEmptiesTheStoreThenGoesToTheMainMenu) {
  prefs().SetInt(LevelKey(3), 2);
  prefs().SetInt(kKeyUltimoNivelJugado, 4);
  prefs().SetInt(kKeyDisparos, 30);
  prefs().SetFloat(kKeySoundVolume, 0.2f);
  svc.additions.SetInt("tip.bank", 1);
  svc.additions.SetString("draft.a", "{}");
  gCon->BorrarDatos();
  EXPECT_TRUE(prefs().Entries().empty());
  EXPECT_TRUE(svc.additions.Entries().empty());
  RunFor(1.1f);
  EXPECT_TRUE(loaded.empty());
  RunFor(0.2f);
  ASSERT_EQ(loaded, std::vector<int>{90});
  EXPECT_EQ(world->ActiveScene().name, "MainMenu");
  gCon->CargarUltimoNivelJugado();
  Frame();
  EXPECT_EQ(loaded.back(), 1);
}

// One network setting and its outcome; noticeShown is checked only when withNotice puts a notice
// in the scene.
struct GateCase {
  const char* network;
  bool withNotice;
  bool noticeShown;
  bool quits;
};

class NoNetworkGate : public GameFixture, public ::testing::TestWithParam<GateCase> {};

TEST_P(NoNetworkGate, ShowsTheNoticeAndQuitsFiveSecondsLater) {
  const GateCase& c = GetParam();
  settings.Set("network", c.network);
  AddMainCamera();
  Object* notice = nullptr;
  if (c.withNotice) {
    notice = world->NewObject("No Internet");
    notice->tag = "NoInternet";
    world->Bring(notice);
  }
  Frame();
  if (notice) {
    EXPECT_EQ(notice->activeSelf(), c.noticeShown);
  }
  // The network coming back does not call the quit off.
  settings.Set("network", "local");
  // The two waits bracket the five seconds: no quit yet after 4.9, and the expected answer 0.2
  // later.
  RunFor(4.9f);
  EXPECT_FALSE(world->QuitRequested());
  RunFor(0.2f);
  EXPECT_EQ(world->QuitRequested(), c.quits);
}

// Only "none" together with a notice object leads to a quit; without the object, "none" lets the
// game run on.
INSTANTIATE_TEST_SUITE_P(Networks, NoNetworkGate,
                         ::testing::Values(GateCase{"none", true, true, true},
                                           GateCase{"local", true, false, false},
                                           GateCase{"carrier", true, false, false},
                                           GateCase{"none", false, false, false}));

}  // namespace
}  // namespace bs::test
