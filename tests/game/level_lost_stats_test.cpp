// A lost level's counters reach the lifetime statistics through the failure menu's
// buttons, pressed as a finger presses them, once per visit of the level.
#include <gtest/gtest.h>

#include <functional>

#include "platform/services/settings.h"
#include "platform/storage/pref_store.h"
#include "state/game_control.h"
#include "state/pref_keys.h"
#include "support/game_host.h"
#include "support/held_input.h"

namespace bs::test {
namespace {

struct LossCase {
  const char* name;
  std::function<void(GameControl&)> lose;  // how the level is lost (set up by hand)
  const char* button;                      // pressed on the failure menu
  int presses;
  std::vector<std::pair<const char*, int>> stored;
};

class LostLevel : public ::testing::TestWithParam<LossCase> {};

TEST_P(LostLevel, TheFailureMenuSavesTheCountersOnce) {
  const LossCase& c = GetParam();
  auto host = MakeGameHost(6);
  Player player(*host);
  std::string error;
  ASSERT_TRUE(host->LoadContent(&error)) << error;
  ASSERT_TRUE(host->LoadScene("Level1", &error)) << error;
  host->RunFrame();
  World& w = host->world();
  GameControl& gCon = *w.FindWithTag("MainCamera")->GetComponent<GameControl>();
  c.lose(gCon);
  player.RunFor(1.0);
  ASSERT_TRUE(w.FindByPath("Level/LevelFailed")->activeInHierarchy());
  EXPECT_EQ(host->prefs().GetInt(kKeyDisparos, -1), -1) << "nothing is saved before a press";
  const std::string button = std::string("Level/LevelFailed/Panel/") + c.button;
  HeldScript presses;
  for (int i = 0; i < c.presses; ++i) presses.Press(0.1 + 0.25 * i, ScreenCentre(w, button));
  player.Play(presses);
  player.RunFor(0.1 + 0.25 * c.presses);
  for (const auto& [key, value] : c.stored) EXPECT_EQ(host->prefs().GetInt(key, -1), value) << key;
  // A win after all, while the menu fades (a kill counted late), saves nothing more.
  gCon.muertesEnemigas = 1;
  player.RunFor(0.6);
  for (const auto& [key, value] : c.stored) EXPECT_EQ(host->prefs().GetInt(key, -1), value) << key;
}

INSTANTIATE_TEST_SUITE_P(
    Losses, LostLevel,
    ::testing::Values(
        LossCase{"SelfKillThenMainMenu",
                 [](GameControl& g) {
                   g.disparos = 1, g.contadorRebotes = 3, g.ammo = 5;
                   g.muertePlayer = true, g.playerMuertePlayer = 1;
                 },
                 "Menu", 1,
                 {{kKeyKillsYourself, 1}, {kKeyDisparos, 1}, {kKeyRicochets, 3},
                  {kKeyKillsByEnemy, 0}, {kKeyNoAmmoFail, 0}}},
        LossCase{"EnemyKillThenRetry",
                 [](GameControl& g) {
                   g.disparos = 2, g.ammo = 4;
                   g.muertePlayer = true, g.enemyMuertePlayer = 1;
                 },
                 "Retry", 1, {{kKeyKillsByEnemy, 1}, {kKeyKillsYourself, 0}, {kKeyDisparos, 2}}},
        LossCase{"NoAmmoThenRetryTwice", [](GameControl& g) { g.disparos = 6, g.ammo = 0; },
                 "Retry", 2, {{kKeyNoAmmoFail, 1}, {kKeyDisparos, 6}}}),
    [](const ::testing::TestParamInfo<LossCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace bs::test
