/*
 * Plays a level's win and loss sequences frame by frame and checks what the controller shows,
 * saves and loads. Each test starts a level through the fixture, changes the shared GameControl
 * counters, by hand or through Win, and then lets simulated time run. Both endings wait until no
 * bullet flies and then half a second more before their menu appears. A win writes the medal
 * record and statistics and counts the total up, while a loss picks a message and may ask for an
 * advert. Levels, thresholds and enemy counts are set before StartLevel, and the counters after
 * the first frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/storage/pref_store.h"
#include "state/pref_keys.h"
#include "support/level_fixture.h"

namespace bs::test {
namespace {

// Colour of a medal not earned, or not yet reached by the running total.
const Color kBlack{0.f, 0.f, 0.f, 1.f};
const Color kWhite{1.f, 1.f, 1.f, 1.f};

// LevelFixture is a separate base so that the parameterized suites below can combine the same
// level setup with TestWithParam.
class LevelControlTest : public LevelFixture, public ::testing::Test {
 protected:
  PrefStore& prefs() { return svc.prefs; }
  // Frames until `done` holds, at most `seconds`; false if it never did.
  bool RunUntil(const std::function<bool()>& done, float seconds = 5.f) {
    // The condition is tested before each frame, so one that already holds costs no simulated
    // time. The check after the loop covers the last frame run.
    for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
};

TEST_F(LevelControlTest, SetUpCountsEnemiesHidesMenusDarkensMedalsAndRemembersTheLevel) {
  prefs().SetFloat(kKeySoundVolume, 0.3f);
  enemies = 3;
  StartLevel(7);
  // A colour that is neither black nor white, so that the black expected below must have been
  // written by the controller.
  medalImage[1]->color = {0.2f, 0.9f, 0.4f, 1.f};
  Frame();
  EXPECT_EQ(lc->muertesEnemigasParaPasarNivel, 3);
  EXPECT_FALSE(won->activeSelf());
  EXPECT_FALSE(failed->activeSelf());
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(medalImage[k]->color, kBlack) << k;
    EXPECT_EQ(medalPoints[k]->text, std::to_string(thresholds[k])) << k;
    EXPECT_FLOAT_EQ(medalAudio[k]->volume, 0.3f) << k;
  }
  EXPECT_FLOAT_EQ(tick->volume, 0.3f);
  // Starting a level is enough to record it as the last one played; no win is needed.
  EXPECT_EQ(prefs().GetInt(kKeyUltimoNivelJugado), 7);
  // Nothing ends while enemies stand and shots are left.
  RunFor(2.f);
  EXPECT_FALSE(won->activeSelf());
  EXPECT_FALSE(failed->activeSelf());
  EXPECT_TRUE(player->GetComponent<Apuntar>()->enabled);
}

TEST_F(LevelControlTest, WonLevelShowsItsScoreAndCountsTheTotalUpWithMedalPops) {
  StartLevel(7);
  Frame();
  gCon->disparos = 3;
  // 400 kill points and 3 shots left at 20 points each make a total of 400 + 60 = 460.
  Win(400, 3);
  Frame();
  const double detected = world->NowPrecise();
  // The weapon goes off with the win, before anything is shown.
  EXPECT_FALSE(player->GetComponent<Apuntar>()->enabled);
  EXPECT_FALSE(player->GetComponent<PlayerDamage>()->enabled);

  ASSERT_TRUE(RunUntil([&] { return won->activeSelf(); }));
  EXPECT_NEAR(world->NowPrecise() - detected, 0.5, 0.021);
  EXPECT_EQ(scoreText->text, "400");
  EXPECT_EQ(ammoText->text, "60");
  EXPECT_EQ(totalText->text, "0");
  EXPECT_FALSE(failed->activeSelf());
  // The record is complete as soon as the menu opens, long before the visible count ends: 460
  // passes the thresholds 200 and 400 but not 600, so two medals are stored.
  EXPECT_EQ(prefs().GetInt(LevelKey(7)), 2);
  // The win moves this key on from 7 to the level that follows.
  EXPECT_EQ(prefs().GetInt(kKeyUltimoNivelJugado), 8);
  EXPECT_EQ(Field("levelSuccess"), false);

  // The count starts 1.5 s after the menu and the label follows it frame by frame.
  std::vector<std::string> totals{totalText->text};
  // Negative times mean "not seen yet", so the first tick is noted only once.
  double firstTick = -1;
  Color medalAt190[3], medalAt200[3];
  float scaleAt200 = 0.f, scaleAfterPop = 0.f;
  double popTime = -1;
  for (int i = 0; i < 250; ++i) {
    Frame();
    // Only changes are recorded, so a skipped, repeated or reversed step would make the list
    // differ from the expected one.
    if (totalText->text != totals.back()) totals.push_back(totalText->text);
    if (firstTick < 0 && RunningTotal() > 0) firstTick = world->NowPrecise();
    // 190 is the last value below the first threshold. Sampling the colours here and again at 200
    // pins the pop to the very step that reaches the threshold.
    if (RunningTotal() == 190)
      for (int k = 0; k < 3; ++k) medalAt190[k] = medalImage[k]->color;
    if (RunningTotal() == 200) {
      for (int k = 0; k < 3; ++k) medalAt200[k] = medalImage[k]->color;
      scaleAt200 = medal[0]->localScale.x;
      popTime = world->NowPrecise();
      EXPECT_TRUE(medalAudio[0]->isPlaying());
      EXPECT_FALSE(medalAudio[2]->isPlaying());
    }
    // The zero scale marks "not sampled", so this reads the medal once, on the first frame at
    // least 0.12 s after the pop, when it must be back at its normal size.
    if (popTime > 0 && scaleAfterPop == 0.f && world->NowPrecise() >= popTime + 0.12)
      scaleAfterPop = medal[0]->localScale.x;
  }
  // Half a second until the menu plus 1.5 s until the count starts gives 2.0 s from the frame that
  // detected the win.
  EXPECT_NEAR(firstTick - detected, 2.0, 0.041);
  // The label must pass through 0, 10, 20 and so on up to 460, which is 47 texts in all.
  std::vector<std::string> expected{"0"};
  for (int v = 10; v <= 460; v += 10) expected.push_back(std::to_string(v));
  EXPECT_EQ(totals, expected);
  EXPECT_EQ(medalAt190[0], kBlack);
  EXPECT_EQ(medalAt200[0], kWhite);
  EXPECT_EQ(medalAt200[1], kBlack);
  EXPECT_FLOAT_EQ(scaleAt200, 1.5f);
  EXPECT_FLOAT_EQ(scaleAfterPop, 1.f);
  EXPECT_EQ(medalImage[1]->color, kWhite);  // 400 passed
  EXPECT_EQ(medalImage[2]->color, kBlack);  // 600 never reached
  EXPECT_EQ(RunningTotal(), 460);
}

// One finished level: its score parts, its three thresholds and the results. The pops follow the
// running total and the record follows the score, so the two can disagree. A record of -1 means
// that the key must not exist.
struct CountCase {
  int points, shotsLeft;
  int t1, t2, t3;
  int finalTotal;
  bool pops[3];
  int record;
};

// GoogleTest finds this by argument lookup and uses it to print the parameter, here as the final
// score: 80 points and 1 shot give "score 100".
void PrintTo(const CountCase& c, std::ostream* os) {
  *os << "score " << c.points + 20 * c.shotsLeft;
}

class CountUp : public LevelFixture, public ::testing::TestWithParam<CountCase> {};

TEST_P(CountUp, StopsAtTheFirstTenAtOrAboveTheScoreAndPopsOnlyExactThresholds) {
  const CountCase& c = GetParam();
  thresholds[0] = c.t1, thresholds[1] = c.t2, thresholds[2] = c.t3;
  StartLevel(4);
  Frame();
  Win(c.points, c.shotsLeft);
  // The count takes one frame per ten points, so 460 needs 46 frames on top of the 2 s before it
  // starts. The rest is slack, to show that the total stays where it stopped.
  RunFor(2.5f + (c.finalTotal / 10) * kStep + 0.5f);
  EXPECT_EQ(totalText->text, std::to_string(c.finalTotal));
  EXPECT_EQ(RunningTotal(), c.finalTotal);
  // A medal pops only when the running total equals its threshold. With 255 the total goes from
  // 250 to 260 and the medal stays black.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(medalImage[k]->color, c.pops[k] ? kWhite : kBlack) << k;
  // The default of -1 tells a key that was never written from a stored zero.
  EXPECT_EQ(svc.prefs.GetInt(LevelKey(4), -1), c.record);
}

INSTANTIATE_TEST_SUITE_P(
    Scores, CountUp,
    ::testing::Values(
        // 125 is not a multiple of ten: the count overshoots to 130, and pops a medal the
        // score itself does not earn.
        CountCase{125, 0, 100, 130, 200, 130, {true, true, false}, 1},
        // 255 is never landed on, yet 260 earns it in the record.
        CountCase{260, 0, 100, 255, 300, 260, {true, false, false}, 2},
        CountCase{460, 0, 200, 255, 300, 460, {true, false, true}, 3},
        // Below every threshold nothing is written, so the next level stays locked.
        CountCase{80, 1, 200, 400, 600, 100, {false, false, false}, -1},
        CountCase{0, 0, 200, 400, 600, 0, {false, false, false}, -1}));

TEST_F(LevelControlTest, MedalRecordOnlyEverRises) {
  struct {
    // With thresholds 200, 400 and 600, 250 points earn one medal and leave a stored 3 alone, 450
    // raise 1 to 2, 150 earn none and keep 2, and 600 reach the top threshold exactly.
    int stored, points, expected;
  } cases[] = {{3, 250, 3}, {1, 450, 2}, {2, 150, 2}, {0, 700, 3}, {2, 600, 3}};
  for (const auto& c : cases) {
    prefs().SetInt(LevelKey(12), c.stored);
    StartLevel(12);
    Frame();
    Win(c.points, 0);
    // Just past the half second before the menu, by which time the record has been written.
    RunFor(0.6f);
    ASSERT_TRUE(won->activeSelf());
    EXPECT_EQ(prefs().GetInt(LevelKey(12)), c.expected) << c.stored << " + " << c.points;
  }
}

TEST_F(LevelControlTest, StatisticsAreSavedOncePerVisitWhileSuccessRepeats) {
  StartLevel(3);
  Frame();
  gCon->disparos = 3;
  gCon->contadorRebotes = 4;
  Win(100, 3);
  RunFor(4.f);  // some 175 runs of LevelSuccess
  EXPECT_EQ(prefs().GetInt(kKeyDisparos), 3);
  EXPECT_EQ(prefs().GetInt(kKeyRicochets), 4);
  EXPECT_EQ(prefs().GetInt(kKeyTotalScore), 100);  // kill points only, not the shots left

  // A replay is a fresh controller and saves its own visit.
  lc->DelayToReloadLevel();
  RunFor(1.f);
  ASSERT_EQ(levelLoads, 2);
  Frame();
  gCon->disparos = 2;
  Win(50, 4);
  RunFor(1.f);
  // The second visit adds to the stored values: 3 + 2 shots and 100 + 50 kill points.
  EXPECT_EQ(prefs().GetInt(kKeyDisparos), 5);
  EXPECT_EQ(prefs().GetInt(kKeyTotalScore), 150);
}

TEST_F(LevelControlTest, WinningTheLastLevelLeadsToTheSceneAfterIt) {
  StartLevel(80);
  Frame();
  EXPECT_EQ(prefs().GetInt(kKeyUltimoNivelJugado), 80);
  Win(300, 2);
  RunFor(0.6f);
  // The value is stored even though no level 81 follows; it is the build index of the scene that
  // DelayToNextLevel loads below.
  EXPECT_EQ(prefs().GetInt(kKeyUltimoNivelJugado), 81);
  lc->DelayToNextLevel();
  RunFor(1.f);
  EXPECT_EQ(SceneIndex(), 81);
}

TEST_F(LevelControlTest, MenuButtonsLoadOneSecondAfterThePress) {
  struct {
    // A pointer to member lets one loop press all three buttons.
    void (LevelControl::*press)();
    const char* scene;
  } cases[] = {{&LevelControl::DelayToReloadLevel, "Level5"},
               {&LevelControl::DelayToNextLevel, "After"},
               {&LevelControl::LoadMainMenu, "MainMenu"}};
  for (const auto& c : cases) {
    StartLevel(5);
    const int loads = levelLoads;
    Frame();
    (lc->*c.press)();
    // Stopping one frame short of the second and then running that frame catches a load that comes
    // too early as well as one that comes too late.
    RunFor(0.98f);
    EXPECT_EQ(world->ActiveScene().name, "Level5") << c.scene;
    EXPECT_EQ(levelLoads, loads) << c.scene;
    Frame();
    EXPECT_EQ(world->ActiveScene().name, c.scene);
  }
  EXPECT_EQ(levelLoads, 4);  // three starts and one reload
}

TEST_F(LevelControlTest, WinWaitsForEveryBulletOfEitherKind) {
  StartLevel(2);
  Frame();
  Object* mine = AddBullet("BalaPlayer");
  Object* theirs = AddBullet("BalaEnemy");
  Win(200, 2);
  RunFor(1.f);
  // The weapon is taken away at once, although the menu still waits for the bullets.
  EXPECT_FALSE(player->GetComponent<Apuntar>()->enabled);
  EXPECT_FALSE(won->activeSelf());
  world->Destroy(mine);
  RunFor(1.f);
  EXPECT_FALSE(won->activeSelf());
  world->Destroy(theirs);
  Frame();
  const double gone = world->NowPrecise();
  ASSERT_TRUE(RunUntil([&] { return won->activeSelf(); }));
  // The half second is measured from the last bullet's end, not from the win two seconds earlier.
  EXPECT_NEAR(world->NowPrecise() - gone, 0.5, 0.041);
}

TEST_F(LevelControlTest, ALevelWithoutEnemiesIsWonOnceNoBulletFlies) {
  enemies = 0;
  StartLevel(2);
  RunFor(0.6f);
  // With a goal of zero the kill count meets it from the start, so no call to Win is needed.
  EXPECT_EQ(lc->muertesEnemigasParaPasarNivel, 0);
  EXPECT_TRUE(won->activeSelf());
}

// The state that loses a level and what must come of it. An empty weapon outranks a kill by the
// enemy, which outranks the player's own bullet.
struct FailCase {
  const char* name;
  bool dead;
  int byEnemy, byOwn, ammo;
  const char* text;
  int noAmmoFail;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class Failure : public LevelFixture, public ::testing::TestWithParam<FailCase> {};

TEST_P(Failure, ShowsTheMenuWithTheMessageOfHighestPrecedenceOnce) {
  const FailCase& c = GetParam();
  StartLevel(6);
  Frame();
  gCon->muertePlayer = c.dead;
  gCon->enemyMuertePlayer = c.byEnemy;
  gCon->playerMuertePlayer = c.byOwn;
  gCon->ammo = c.ammo;
  // 0.46 s and then 0.06 s more bracket the half-second delay: the menu is hidden before it and
  // shown after it.
  RunFor(0.46f);
  EXPECT_FALSE(failed->activeSelf());
  RunFor(0.06f);
  EXPECT_TRUE(failed->activeSelf());
  EXPECT_FALSE(won->activeSelf());
  EXPECT_FALSE(player->GetComponent<Apuntar>()->enabled);
  EXPECT_FALSE(player->GetComponent<PlayerDamage>()->enabled);
  EXPECT_EQ(failText->text, c.text);
  RunFor(3.f);
  EXPECT_EQ(gCon->noAmmoFail, c.noAmmoFail);            // once per visit
  // Waiting on the failure menu leaves the key absent, which the default of -1 reveals.
  EXPECT_EQ(svc.prefs.GetInt(kKeyNoAmmoFail, -1), -1);  // a loss saves nothing
}

INSTANTIATE_TEST_SUITE_P(
    Causes, Failure,
    ::testing::Values(FailCase{"ByEnemy", true, 1, 0, 3, "The enemy kill you!", 0},
                      FailCase{"ByOwnBullet", true, 0, 1, 3, "You kill yourself!", 0},
                      FailCase{"ByBoth", true, 1, 1, 3, "The enemy kill you!", 0},
                      FailCase{"ByEnemyWithoutAmmo", true, 1, 0, 0, "No ammo!", 1},
                      FailCase{"OutOfAmmo", false, 0, 0, 0, "No ammo!", 1},
                      // Dead with no cause counted: the scene's own text stays.
                      FailCase{"NoCause", true, 0, 0, 2, "Try again", 0}),
    [](const ::testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

TEST_F(LevelControlTest, FailureWaitsForTheLastBullet) {
  StartLevel(6);
  Frame();
  Object* b = AddBullet("BalaPlayer");
  gCon->ammo = 0;
  RunFor(1.f);
  EXPECT_FALSE(failed->activeSelf());
  // The flag shows that the delay has not even begun, rather than that it is still running.
  EXPECT_EQ(Field("callToLevelFailedDelay"), false);
  world->Destroy(b);
  RunFor(0.54f);
  EXPECT_TRUE(failed->activeSelf());
}

TEST_F(LevelControlTest, ALossAsksForAnAdvertAndAWinDoesNot) {
  withHost = true;
  AttachAdverts();
  // This latency outlasts the 0.6 s in which the first loss happens, so that loss finds no advert
  // ready.
  settings.Set("adverts.latency", "2");
  // Before the first advert has loaded.
  StartLevel(6);
  Frame();
  gCon->ammo = 0;
  RunFor(0.6f);
  EXPECT_TRUE(failed->activeSelf());
  EXPECT_EQ(CountLogStarting("Interstitial ad loaded"), 0);
  EXPECT_EQ(CountLog("Interstitial ad is not ready yet."), 1);
  EXPECT_EQ(CountLog("Showing interstitial ad."), 0);

  // With one loaded. The host of this test is not persistent, so each level load brings a
  // fresh manager that needs its own load time.
  lc->DelayToReloadLevel();
  RunFor(1.f);
  // Ammunition is emptied only after the load is logged; otherwise this loss would repeat the "not
  // ready" case above.
  ASSERT_TRUE(RunUntil([&] { return CountLogStarting("Interstitial ad loaded") == 1; }));
  gCon->ammo = 0;
  RunFor(0.6f);
  EXPECT_TRUE(failed->activeSelf());
  EXPECT_EQ(CountLog("Showing interstitial ad."), 1);

  lc->DelayToReloadLevel();
  RunFor(1.f);
  // A second advert is ready before the win, so the unchanged counts below mean that none was
  // asked for, not that none was available.
  ASSERT_TRUE(RunUntil([&] { return CountLogStarting("Interstitial ad loaded") == 2; }));
  Win(100, 2);
  RunFor(3.f);
  EXPECT_TRUE(won->activeSelf());
  EXPECT_EQ(CountLog("Showing interstitial ad."), 1);
  EXPECT_EQ(CountLog("Interstitial ad is not ready yet."), 1);
}

TEST_F(LevelControlTest, WithoutAHostALossShowsTheMenuAndNoAdvert) {
  StartLevel(6);
  Frame();
  gCon->ammo = 0;
  RunFor(0.6f);
  EXPECT_TRUE(failed->activeSelf());
  EXPECT_EQ(CountLog("Interstitial ad is not ready yet."), 0);
}

TEST_F(LevelControlTest, LastShotKillCountedWhileTheBulletFliesIsAPlainWin) {
  withHost = true;
  StartLevel(9);
  Frame();
  Object* b = AddBullet("BalaPlayer");
  gCon->ammo = 0;
  Win(200, 0);
  // Win and loss conditions both hold here, but the flying bullet holds both back. They start
  // their delays together once it is destroyed.
  RunFor(0.3f);
  world->Destroy(b);
  RunFor(1.f);
  EXPECT_TRUE(won->activeSelf());
  EXPECT_FALSE(failed->activeSelf());
  EXPECT_EQ(CountLog("Interstitial ad is not ready yet."), 0);
  // The failure still ran behind the win: its message and count, after the save.
  EXPECT_EQ(failText->text, "No ammo!");
  EXPECT_EQ(gCon->noAmmoFail, 1);
  EXPECT_EQ(svc.prefs.GetInt(kKeyNoAmmoFail), 0);
}

TEST_F(LevelControlTest, LastShotKillCountedAfterTheBulletWentTurnsTheLossIntoAWin) {
  withHost = true;
  StartLevel(9);
  Frame();
  Object* b = AddBullet("BalaPlayer");
  gCon->ammo = 0;
  // The bullet goes at 0.3 s, which starts the failure delay, and the kill counts at 0.6 s. The
  // failure menu is therefore up by about 0.8 s and the win replaces it by about 1.1 s; the checks
  // fall at 0.9 s and 1.2 s.
  RunFor(0.3f);
  world->Destroy(b);
  RunFor(0.3f);
  Win(200, 0);  // the death animation counts the kill late
  RunFor(0.3f);
  EXPECT_TRUE(failed->activeSelf());
  EXPECT_FALSE(won->activeSelf());
  // The loss had already asked for its advert before the win took over.
  EXPECT_EQ(CountLog("Interstitial ad is not ready yet."), 1);
  RunFor(0.3f);
  EXPECT_TRUE(won->activeSelf());
  EXPECT_FALSE(failed->activeSelf());
  // A score of 200 equals the first threshold, and reaching it is enough for one medal.
  EXPECT_EQ(svc.prefs.GetInt(LevelKey(9)), 1);
}

TEST_F(LevelControlTest, MissingSceneContentIsNamedInTheLogAndNothingBreaks) {
  Object* o = world->NewObject("Lonely");
  o->AddComponent<LevelControl>();
  world->Bring(o);
  RunFor(1.f);
  std::vector<std::string> errors;
  for (const LogLine& l : svc.log.Lines())
    if (l.level == LogLevel::Error) errors.push_back(l.text);
  // A full second of frames has run, so an exact count also proves that the messages are not
  // repeated each frame. It must be an ASSERT, because the entries are indexed below.
  ASSERT_EQ(errors.size(), 6u);
  EXPECT_EQ(errors[0], "LevelControl of \"Lonely\": no active object tagged Player");
  EXPECT_EQ(errors[1],
            "LevelControl of \"Lonely\": no GameControl on the object tagged MainCamera");
  EXPECT_EQ(errors[3], "LevelControl of \"Lonely\": medalla1 is not set");
}

}  // namespace
}  // namespace bs::test
