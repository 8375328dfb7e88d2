/*
 * Checks how an AudioSource keeps its own play time and what it tells the mixer. The mixer here
 * only counts calls, so whether a source is playing follows from the frames the world runs, the
 * clip length and the pitch. MakeSource gives an active source with a one-second clip, and Run
 * moves time on in steps of 0.1 s.
 */
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include "platform/audio/mixer.h"
#include "platform/audio/register_audio.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "support/test_services.h"

namespace bs {
namespace {

struct CountingMixer : Mixer {
  int plays = 0, stops = 0, removed = 0;
  void Play(AudioSource&) override { ++plays; }
  void Stop(AudioSource&) override { ++stops; }
  void OnSourceRemoved(AudioSource&) override { ++removed; }
};

class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSourceTest() {
    RegisterAudioComponents(reg);
    world = std::make_unique<World>(reg, svc.Bundle());
    world->SetMixer(&mixer);
    clip.name = "shot";
    clip.length = 1.f;
  }
  ~AudioSourceTest() override {
    world.reset();  // sources say goodbye to the mixer while it still exists
  }
  AudioSource* MakeSource() {
    Object* o = world->NewObject("Source");
    auto* s = o->AddComponent<AudioSource>();
    s->clip = &clip;
    world->Bring(o);
    return s;
  }
  // Runs frames of 0.1 s until `seconds` have passed.
  void Run(float seconds) {
    // Rounds to the nearest frame count. 2.1f - 1.9f comes out just below 0.2, so plain truncation
    // would run one frame instead of two.
    for (int i = 0; i < static_cast<int>(seconds * 10.f + 0.5f); ++i) world->Frame(0.1f);
  }
  // The world is declared last and uses the members above it, so they have to be built before it
  // and outlive it.
  test::TestServices svc;
  Registry reg;
  CountingMixer mixer;
  AudioClip clip;
  std::unique_ptr<World> world;
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthOverPitch) {
  struct Case {
    float pitch;
    float stillPlayingAt, stoppedAt;
  };
  // The clip lasts 1 s, so pitch 2 ends it after 0.5 s and pitch 0.5 after 2 s; each case looks
  // 0.1 s before and after. A negative pitch counts by its size.
  const Case cases[] = {
      {1.f, 0.9f, 1.1f}, {2.f, 0.4f, 0.6f}, {0.5f, 1.9f, 2.1f}, {-2.f, 0.4f, 0.6f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pitch);
    AudioSource* s = MakeSource();
    s->pitch = c.pitch;
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    Run(c.stillPlayingAt);
    EXPECT_TRUE(s->isPlaying());
    Run(c.stoppedAt - c.stillPlayingAt);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.f);
  }
}

TEST_F(AudioSourceTest, PitchChangedWhilePlayingStretchesTheRest) {
  AudioSource* s = MakeSource();
  s->Play();
  Run(0.5f);
  s->pitch = 0.5f;  // the remaining half second of clip now takes a second
  Run(0.9f);
  EXPECT_TRUE(s->isPlaying());
  Run(0.2f);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, LoopPlaysUntilStoppedAndPlayRestarts) {
  AudioSource* s = MakeSource();
  s->loop = true;
  s->Play();
  Run(2.5f);
  EXPECT_TRUE(s->isPlaying());
  // 2.5 s into a looping clip of 1 s is 0.5 s into its third round.
  EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
  s->Play();  // playing again starts from the top
  EXPECT_NEAR(s->time(), 0.f, 1e-6f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  // Two calls to Play, two reports: going round the loop adds none.
  EXPECT_EQ(mixer.plays, 2);
  EXPECT_EQ(mixer.stops, 1);
}

TEST_F(AudioSourceTest, NothingPlaysWithoutAClipOrOnAnInactiveObject) {
  AudioSource* noClip = MakeSource();
  noClip->clip = nullptr;
  noClip->Play();
  EXPECT_FALSE(noClip->isPlaying());

  AudioSource* hidden = MakeSource();
  hidden->object().SetActive(false);
  hidden->Play();
  EXPECT_FALSE(hidden->isPlaying());
  EXPECT_EQ(mixer.plays, 0);
}

TEST_F(AudioSourceTest, DeactivatingStopsAndPlayOnAwakeStartsOnActivation) {
  AudioSource* s = MakeSource();
  s->loop = true;
  s->playOnAwake = true;
  // The source was already active when playOnAwake was set, so it has to go off and on again for
  // the flag to act.
  s->object().SetActive(false);
  s->object().SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  s->object().SetActive(false);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, DestroyedSourceLeavesTheMixer) {
  AudioSource* s = MakeSource();
  s->Play();
  world->Destroy(&s->object());
  // Destroy waits for the end of a frame, so the mixer hears of it only after this one.
  world->Frame(0.1f);
  EXPECT_EQ(mixer.removed, 1);
}

TEST_F(AudioSourceTest, DumpsPlayingAndTime) {
  AudioSource* s = MakeSource();
  s->Play();
  Run(0.3f);
  const ComponentType* t = reg.Find("AudioSource");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->FindField("isPlaying")->get(*s), Json(true));
  EXPECT_NEAR(t->FindField("time")->get(*s).get<float>(), 0.3f, 1e-4f);
  ASSERT_GE(t->FindOperation("Stop"), 0);
  s->CallOperation("Stop");
  EXPECT_EQ(t->FindField("isPlaying")->get(*s), Json(false));
}

}  // namespace
}  // namespace bs
