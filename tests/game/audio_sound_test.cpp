/*
 * Checks how the stored effects volume reaches audio sources through the menu slider, the main
 * camera's SoundControl and SoundVolumen, and how RandomPitch draws a pitch. Objects are built in
 * code instead of loaded from scenes: components are added and their fields set first, then Bring
 * puts the object into the world, so start-up hooks see the finished setup.
 */
#include <gtest/gtest.h>

#include <set>

#include "ads_fixture.h"
#include "audio/music_class.h"
#include "audio/random_pitch.h"
#include "audio/sound_control.h"
#include "audio/sound_manager.h"
#include "audio/sound_volumen.h"
#include "platform/audio/audio_source.h"
#include "platform/storage/pref_store.h"
#include "platform/ui/slider.h"

namespace bs {
namespace {

class EffectVolumeTest : public ::testing::Test {
 protected:
  test::ScenesWorld sw;
  World& w() { return *sw.world; }

  // Tags the object MainCamera and sets mainMenuScreen before Bring, so the component never comes
  // up with the flag still at its default.
  SoundControl* AddCamera(bool mainMenu) {
    Object* cam = w().NewObject("Main Camera");
    cam->tag = "MainCamera";
    auto* s = cam->AddComponent<SoundControl>();
    s->mainMenuScreen = mainMenu;
    w().Bring(cam);
    return s;
  }
  AudioSource* AddSource(const std::string& name, const std::string& tag = "Untagged") {
    Object* o = w().NewObject(name);
    o->tag = tag;
    auto* a = o->AddComponent<AudioSource>();
    w().Bring(o);
    return a;
  }
};

TEST_F(EffectVolumeTest, MenuSliderStoresEveryFrameAndSetsEveryEffectButTheMusic) {
  SoundControl* sCon = AddCamera(true);
  AudioSource* click = AddSource("Click");
  AudioSource* shot = AddSource("Shot");
  AudioSource* music = AddSource("Music(Clone)", "Music");
  // Differs from both the 0.5 and the 0.2 the slider takes below, so any write to the music would
  // show.
  music->volume = 0.9f;
  Object* menu = w().NewObject("Menu");
  auto* slider = menu->AddComponent<Slider>();
  menu->AddComponent<SoundManager>()->soundSlider = slider;
  w().Bring(menu);

  // Fresh store: 0.5, stored from the first frame on.
  sw.Frames(1);
  EXPECT_FLOAT_EQ(slider->value, 0.5f);
  EXPECT_FLOAT_EQ(sw.svc.prefs.GetFloat("SoundVolume", -1.f), 0.5f);
  EXPECT_FLOAT_EQ(click->volume, 0.5f);
  EXPECT_FLOAT_EQ(sCon->soundVolumen, 0.5f);
  EXPECT_FLOAT_EQ(music->volume, 0.9f);

  // A source that goes away after the list was taken is left alone; the rest still follow.
  AudioSource* blip = AddSource("Blip");
  // The click pointer must not be used after this; the frame that follows lets the removal finish
  // before the slider moves.
  w().Destroy(&click->object());
  sw.Frames(1);
  // Assigned directly instead of through SetValue, and no change event is bound here, so the new
  // value can reach the store and the sources only by the manager's work in the next frame.
  slider->value = 0.2f;
  sw.Frames(1);
  EXPECT_FLOAT_EQ(sw.svc.prefs.GetFloat("SoundVolume", -1.f), 0.2f);
  EXPECT_FLOAT_EQ(sCon->soundVolumen, 0.2f);
  EXPECT_FLOAT_EQ(music->volume, 0.9f);
  EXPECT_FLOAT_EQ(shot->volume, 0.2f);
  EXPECT_FLOAT_EQ(blip->volume, 1.f);  // came after the list was taken
}

TEST_F(EffectVolumeTest, StoredSoundVolumeSetsTheSliderAtTheFirstFrame) {
  sw.svc.prefs.SetFloat("SoundVolume", 0.7f);
  AddCamera(true);
  Object* menu = w().NewObject("Menu");
  auto* slider = menu->AddComponent<Slider>();
  menu->AddComponent<SoundManager>()->soundSlider = slider;
  w().Bring(menu);
  sw.Frames(1);
  EXPECT_FLOAT_EQ(slider->value, 0.7f);
}

TEST_F(EffectVolumeTest, SoundVolumenTakesTheSceneVolumeWheneverItComesOnAndSetsPitches) {
  sw.svc.prefs.SetFloat("SoundVolume", 0.2f);
  // Listed before the camera, so its enable hook runs before the holder has read the store.
  Object* fx = w().NewObject("Fx");
  auto* src = fx->AddComponent<AudioSource>();
  auto* sv = fx->AddComponent<SoundVolumen>();
  sv->pitchValue = 1.4f;
  Object* cam = w().NewObject("Main Camera");
  cam->tag = "MainCamera";
  auto* sCon = cam->AddComponent<SoundControl>();
  sCon->mainMenuScreen = true;
  // Both objects come up in one call, in list order; bringing them one by one would not test the
  // case of an effect enabled ahead of its volume holder.
  w().Bring(std::vector<Object*>{fx, cam});
  sw.Frames(1);
  // The early enable hook must not leave the source at its default volume: by the end of the first
  // frame it has the stored 0.2.
  EXPECT_FLOAT_EQ(src->volume, 0.2f);

  sCon->soundVolumen = 0.6f;
  sw.Frames(1);
  EXPECT_FLOAT_EQ(src->volume, 0.2f);  // only on coming on again
  // Off and on with no frame between, so the 0.6 checked next has to be applied by the enabling
  // itself.
  fx->SetActive(false);
  fx->SetActive(true);
  EXPECT_FLOAT_EQ(src->volume, 0.6f);

  ASSERT_TRUE(sv->CallOperation("Pitch"));
  EXPECT_FLOAT_EQ(src->pitch, 1.4f);
  ASSERT_TRUE(sv->CallOperation("ResetPitch"));
  EXPECT_FLOAT_EQ(src->pitch, 1.f);
  src->clip = w().assets().FindClip("button");
  ASSERT_TRUE(sv->CallOperation("PlayAudio"));
  EXPECT_TRUE(src->isPlaying());
}

TEST_F(EffectVolumeTest, RandomPitchIsDrawnOnceWithinItsRange) {
  struct Case {
    float lo, hi;
  };
  // The first range is a single point, so all 20 draws must be 1.2; the second is wide enough that
  // 20 draws are expected to give more than one value.
  for (Case c : {Case{1.2f, 1.2f}, Case{0.8f, 1.5f}}) {
    std::set<float> seen;
    for (int i = 0; i < 20; ++i) {
      Object* o = w().NewObject("Fx");
      auto* src = o->AddComponent<AudioSource>();
      auto* rp = o->AddComponent<RandomPitch>();
      rp->minPitch = c.lo;
      rp->maxPitch = c.hi;
      w().Bring(o);
      sw.Frames(1);
      const float drawn = src->pitch;
      EXPECT_GE(drawn, c.lo);
      EXPECT_LE(drawn, c.hi);
      // Three more frames would expose a pitch drawn again on each update.
      sw.Frames(3);
      EXPECT_EQ(src->pitch, drawn);
      seen.insert(drawn);
    }
    // One check serves both ranges: 1.2 to 1.2 must leave one distinct value, 0.8 to 1.5 at least
    // two.
    EXPECT_EQ(seen.size() > 1, c.lo != c.hi);
  }
}

}  // namespace
}  // namespace bs
