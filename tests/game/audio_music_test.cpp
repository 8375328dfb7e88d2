/*
 * Follows the music object from the menu that spawns it through loads of a level and the loader,
 * using small JSON scenes and the real music template. The tests pin down that there is one
 * object, when its track starts and stops, and how its volume moves between the slider, the
 * preference store and the audio source. Timing is counted in fixed frames of 0.02 s.
 */
#include <gtest/gtest.h>

#include "ads_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/storage/pref_store.h"
#include "platform/ui/slider.h"

namespace bs {
namespace {

const char* kLoader = R"({"objects": [{"name": "Loader"}]})";
const char* kLevel = R"({"objects": [{"name": "Level"}]})";
// The slider's change event is bound by object, component and operation name to ChangeVolume on
// Menu, so renaming any of these here or in the component breaks the volume test.
const char* kMenu = R"({
  "templates": ["templates/music.json"],
  "objects": [
    {"name": "Menu", "components": [
      {"type": "MusicSpawner", "musicObject": "@Music", "musicSlider": "MusicSlider"}]},
    {"name": "MusicSlider", "components": [
      {"type": "Slider", "value": 0.8, "onValueChanged": [
        {"target": "Menu", "component": "MusicSpawner", "operation": "ChangeVolume"}]}]}
  ]})";

class MusicTest : public ::testing::Test {
 protected:
  test::ScenesWorld sw;
  MusicTest() {
    sw.AddScene(0, "Loader", kLoader);
    sw.AddScene(1, "MainMenu", kMenu);
    sw.AddScene(2, "Level1", kLevel);
  }
  std::vector<Object*> MusicObjects() { return sw.world->FindAllWithTag("Music"); }
  AudioSource* Music() {
    auto all = MusicObjects();
    return all.empty() ? nullptr : all[0]->GetComponent<AudioSource>();
  }
  // Usable only while the menu scene is loaded: the other two scenes have no MusicSlider and the
  // lookup is not checked.
  Slider* MusicSlider() { return sw.world->FindByName("MusicSlider")->GetComponent<Slider>(); }
};

TEST_F(MusicTest, OneMusicObjectCarriedAcrossEveryLoad) {
  sw.Load(1);
  ASSERT_EQ(MusicObjects().size(), 1u);
  Object* music = MusicObjects()[0];
  EXPECT_EQ(music->name, "Music(Clone)");
  EXPECT_EQ(music->tag, "Music");
  // Returns to the menu twice, once from a level and once from the loader, since the menu is where
  // a second music object could be spawned.
  for (int index : {2, 1, 0, 1}) {
    SCOPED_TRACE(index);
    sw.LoadInFrame(index);
    sw.Frames(1);
    ASSERT_EQ(MusicObjects().size(), 1u);
    EXPECT_EQ(MusicObjects()[0], music);
  }
}

TEST_F(MusicTest, StopsAtTheLoaderAndStartsASecondAfterAnyOtherLoad) {
  sw.Load(1);
  // One second is 50 frames of 0.02 s, so the track must be silent after 49 and playing after one
  // more.
  sw.Frames(49);
  EXPECT_FALSE(Music()->isPlaying());
  sw.Frames(1);
  EXPECT_TRUE(Music()->isPlaying());

  sw.LoadInFrame(0);
  EXPECT_FALSE(Music()->isPlaying());
  // Twice the start delay, so a start that was merely late would show.
  sw.RunFor(2);
  EXPECT_FALSE(Music()->isPlaying());

  sw.LoadInFrame(2);
  sw.Frames(49);
  EXPECT_FALSE(Music()->isPlaying());
  sw.Frames(1);
  EXPECT_TRUE(Music()->isPlaying());
}

TEST_F(MusicTest, ASceneChangeWhileTheMusicPlaysDoesNotRestartTheTrack) {
  sw.Load(1);
  sw.RunFor(3);
  ASSERT_TRUE(Music()->isPlaying());
  const float before = Music()->time();
  sw.LoadInFrame(2);
  sw.RunFor(1.5);
  EXPECT_TRUE(Music()->isPlaying());
  // LoadInFrame runs one frame, so 0.02 + 1.5 = 1.52 s pass. A track restarted at the load would
  // stand at 1.52 s at most, well short of this.
  EXPECT_NEAR(Music()->time(), before + 1.52f, 0.03f);
}

TEST_F(MusicTest, VolumeComesFromTheStoreOrTheSliderAndFollowsTheSlider) {
  // Nothing stored: the slider's scene value, and the key stays absent.
  sw.Load(1);
  sw.Frames(1);
  EXPECT_FLOAT_EQ(MusicSlider()->value, 0.8f);
  EXPECT_FLOAT_EQ(Music()->volume, 0.8f);
  EXPECT_EQ(sw.svc.prefs.Entries().count("MusicVolume"), 0u);

  // Moving the slider stores its value and the music follows.
  MusicSlider()->SetValue(0.4f);
  EXPECT_FLOAT_EQ(sw.svc.prefs.GetFloat("MusicVolume", -1.f), 0.4f);
  EXPECT_FLOAT_EQ(Music()->volume, 0.4f);

  // Silenced elsewhere (the statistics screen does so); the next menu puts the stored value back.
  Music()->volume = 0.f;
  // Written straight to the store, past the slider, so only the menu's next load can bring 0.3 to
  // both slider and music.
  sw.svc.prefs.SetFloat("MusicVolume", 0.3f);
  sw.LoadInFrame(1);
  sw.Frames(1);
  EXPECT_FLOAT_EQ(MusicSlider()->value, 0.3f);
  EXPECT_FLOAT_EQ(Music()->volume, 0.3f);
  EXPECT_FLOAT_EQ(sw.svc.prefs.GetFloat("MusicVolume", -1.f), 0.3f);
}

}  // namespace
}  // namespace bs
