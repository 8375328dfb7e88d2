// The statistics screen, the transition overlay and the loader.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "level/final_stats.h"
#include "level/load_main_menu.h"
#include "level/transicion.h"
#include "platform/storage/pref_store.h"
#include "state/pref_keys.h"
#include "support/game_fixture.h"

namespace bs::test {
namespace {

// Common base for the screens that need a bare world without a level in it.
class ScreensTest : public GameFixture, public ::testing::Test {
 protected:
  // Scenes that hold nothing, so loads can be seen by name.
  void EmptyScenes() {
    // The build indices have gaps on purpose: loads go by index or by name, not by position in
    // this list.
    SceneList list;
    list.entries = {{0, "Loader", ""}, {81, "Stats", ""}, {200, "MainMenu", ""}};
    world->SetSceneList(list);
    // Reporting success without creating anything makes every load succeed, so the empty file
    // names are never opened.
    world->SetSceneLoader([](World&, const SceneEntry&, std::string*) { return true; });
  }
};

// Builds the statistics screen by hand, with one label per statistic that the tests can look up by
// name.
class FinalStatsTest : public ScreensTest {
 protected:
  FinalStats* fs = nullptr;
  // Keyed by the names given in Build. A further Build replaces the pointers, so the map refers to
  // the newest screen.
  std::map<std::string, Text*> labels;

  // The label fields are wired before the object is brought into the world, because the screen
  // fills them once when it starts. The frame at the end lets that happen. Preferences and music a
  // test needs must therefore be in place before this call.
  void Build() {
    Object* o = world->NewObject("Stats");
    o->AddComponent<AudioSource>();
    fs = o->AddComponent<FinalStats>();
    // Runs parallel to the names below: entry i of both describes the same label, so a new
    // statistic needs a line in each and a higher loop bound.
    Text** fields[] = {&fs->maxRicochetsText, &fs->ricochetsText,    &fs->shotsText,
                       &fs->totalScoreText,   &fs->killYourSelfText, &fs->killByEnemyText,
                       &fs->totalMedallsText, &fs->noAmmoFailText};
    const char* names[] = {"maxRicochets", "ricochets",   "shots",        "totalScore",
                           "killYourSelf", "killByEnemy", "totalMedalls", "noAmmoFail"};
    for (int i = 0; i < 8; ++i) {
      Text* t = world->NewObject(names[i], o)->AddComponent<Text>();
      // A text the screen would not produce, so a "0" found later must have been written by it.
      t->text = "-";
      *fields[i] = t;
      labels[names[i]] = t;
    }
    world->Bring(o);
    Frame();
  }
};

TEST_F(FinalStatsTest, FreshStoreShowsZeroEverywhere) {
  Build();
  for (const auto& [name, label] : labels) EXPECT_EQ(label->text, "0") << name;
}

TEST_F(FinalStatsTest, ShowsEachStoredStatisticInItsOwnLabel) {
  // All values differ, so a statistic shown in the wrong label cannot pass unnoticed.
  const std::pair<const char*, int> stored[] = {
      {kKeyRebotesMaximos, 9}, {kKeyRicochets, 1234},  {kKeyDisparos, 77}, {kKeyTotalScore, 56780},
      {kKeyKillsYourself, 3},  {kKeyKillsByEnemy, 11}, {kKeyNoAmmoFail, 5}};
  for (const auto& [k, v] : stored) svc.prefs.SetInt(k, v);
  Build();
  EXPECT_EQ(labels["maxRicochets"]->text, "9");
  EXPECT_EQ(labels["ricochets"]->text, "1234");
  EXPECT_EQ(labels["shots"]->text, "77");
  EXPECT_EQ(labels["totalScore"]->text, "56780");
  EXPECT_EQ(labels["killYourSelf"]->text, "3");
  EXPECT_EQ(labels["killByEnemy"]->text, "11");
  EXPECT_EQ(labels["noAmmoFail"]->text, "5");
  // No level record is stored in this test, so the medal sum stays at zero.
  EXPECT_EQ(labels["totalMedalls"]->text, "0");
  // Filled once: later writes are not followed.
  svc.prefs.SetInt(kKeyDisparos, 78);
  Frames(3);
  EXPECT_EQ(labels["shots"]->text, "77");
}

TEST_F(FinalStatsTest, MedalTotalSumsTheEightyRecords) {
  // Each case gives level records and their sum: 1 + 2 + 3 = 6 with level 80 included, and -2 + 9
  // = 7, which shows that odd values are added as they are and not limited to 0 to 3.
  struct {
    std::map<int, int> records;
    const char* total;
  } cases[] = {{{}, "0"}, {{{1, 1}, {2, 2}, {80, 3}}, "6"}, {{}, "240"}, {{{5, -2}, {6, 9}}, "7"}};
  // Fills the third case, whose map is left empty above: 80 levels with 3 medals each make 240.
  for (int n = 1; n <= 80; ++n) cases[2].records[n] = 3;
  for (auto& c : cases) {
    // Clears the records of the case before, which would otherwise be added to this sum.
    svc.prefs.DeleteAll();
    for (const auto& [n, v] : c.records) svc.prefs.SetInt(LevelKey(n), v);
    Build();
    EXPECT_EQ(labels["totalMedalls"]->text, c.total);
  }
}

TEST_F(FinalStatsTest, MusicKeepsPlayingSilentlyWhileTheScreenIsShown) {
  // The screen finds the music by this exact name, the one a spawned copy carries.
  Object* music = world->NewObject("Music(Clone)");
  music->tag = "Music";
  AudioSource* track = music->AddComponent<AudioSource>();
  track->clip = Clip("music", 17.4556f);
  track->loop = true;
  track->volume = 0.7f;
  Object* other = world->NewObject("Tick");
  AudioSource* tick = other->AddComponent<AudioSource>();
  tick->volume = 0.4f;
  world->Bring(music);
  world->Bring(other);
  // Must be playing before the screen starts, so that the check below can tell a muted track from
  // a stopped one.
  track->Play();
  Build();
  EXPECT_FLOAT_EQ(track->volume, 0.f);
  EXPECT_TRUE(track->isPlaying());
  // A source on another object keeps its volume, so the screen does not mute sound as a whole.
  EXPECT_FLOAT_EQ(tick->volume, 0.4f);
}

TEST_F(FinalStatsTest, WithoutTheSpawnedMusicNoAudioChanges) {
  // Tagged Music but not the spawned copy: the name is the test.
  Object* music = world->NewObject("Music");
  music->tag = "Music";
  AudioSource* track = music->AddComponent<AudioSource>();
  track->volume = 0.7f;
  world->Bring(music);
  Build();
  EXPECT_FLOAT_EQ(track->volume, 0.7f);
}

TEST_F(FinalStatsTest, ReturnGoesToTheFirstSceneOneSecondAfterThePress) {
  EmptyScenes();
  std::string err;
  // Makes the statistics scene the active one, so that the later change of build index from 81 to
  // 0 can be seen.
  ASSERT_TRUE(world->LoadSceneNow(81, &err)) << err;
  Build();
  fs->StartLoadMainMenu();
  fs->StartLoadMainMenu();  // a second press changes nothing
  // One frame short of a second from the presses; the next frame completes it.
  RunFor(0.98f);
  EXPECT_EQ(world->ActiveScene().buildIndex, 81);
  Frame();
  EXPECT_EQ(world->ActiveScene().buildIndex, 0);
}

TEST_F(ScreensTest, LoaderHandsOverToTheMainMenuAfterOneSecond) {
  EmptyScenes();
  // Replaces the loader set by EmptyScenes: only scene 0 gets an object, and the main menu stays
  // empty. It must be set before the load below, which calls it.
  world->SetSceneLoader([](World& w, const SceneEntry& e, std::string*) {
    if (e.buildIndex == 0) {
      Object* o = w.NewObject("Loader");
      o->AddComponent<LoadMainMenu>();
      w.Bring(o);
    }
    return true;
  });
  std::string err;
  ASSERT_TRUE(world->LoadSceneNow(0, &err)) << err;
  // The scene starts at its first frame, one frame after the load.
  RunFor(1.f);
  // The extra frame before the scene starts means that a full second after the load is still one
  // frame too early.
  EXPECT_EQ(world->ActiveScene().name, "Loader");
  Frame();
  EXPECT_EQ(world->ActiveScene().name, "MainMenu");
}

TEST_F(ScreensTest, ExitAnimationShowsTheOverlayFirst) {
  Object* o = world->NewObject("Transicion");
  Image* image = o->AddComponent<Image>();
  // Starts hidden, so that the exit operation has to switch it on itself.
  image->enabled = false;
  Animator* anim = o->AddComponent<Animator>();
  Transicion* t = o->AddComponent<Transicion>();
  world->Bring(o);
  Frame();
  EXPECT_FALSE(anim->GetBool("salir"));
  // Operations are called by name, as text. The ASSERT fails if the component does not know the
  // name, before its effects are checked.
  ASSERT_TRUE(t->CallOperation("AnimacionSalir"));
  EXPECT_TRUE(image->enabled);
  // The same call also sets the animator's flag, so the overlay is visible when the exit animation
  // begins.
  EXPECT_TRUE(anim->GetBool("salir"));
  ASSERT_TRUE(t->CallOperation("TransicionImageDisabled"));
  EXPECT_FALSE(image->enabled);
  ASSERT_TRUE(t->CallOperation("TransicionImageEnabled"));
  EXPECT_TRUE(image->enabled);
}

}  // namespace
}  // namespace bs::test
