// The OpenAL mixer on OpenAL Soft's null device: it mixes and keeps time like a real one
// without a sound card.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/audio_source.h"
#include "platform/audio/openal/openal_mixer.h"
#include "platform/data/assets.h"
#include "window_test_support.h"

namespace bs::windowtest {
namespace {

// Each sample has the same value, since the tests ask which voices play and not how they sound.
// The length follows the clip's default sample rate.
PcmClip Tone(const std::string& name, float seconds) {
  PcmClip c;
  c.name = name;
  c.samples.resize(static_cast<size_t>(seconds * c.sampleRate), 1000);
  return c;
}

// The world's clip table holds only names and lengths. Samples reach the mixer separately, by
// AddClip or a provider, so a clip can be known to the world and still have no sound.
class OpenAlMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before Open, because OpenAL Soft reads its driver list from the environment when
    // it starts up.
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::string why;
    mixer = OpenAlMixer::Open(&why);
    if (!mixer) GTEST_SKIP() << "OpenAL gives no device here: " << why;
    f.world->SetMixer(mixer.get());
    f.world->assets().clips["beep"] = {"beep", 0.5f};
    f.world->assets().clips["music"] = {"music", 2.f};
    f.world->assets().clips["unheard"] = {"unheard", 1.f};
  }
  void TearDown() override {
    f.world.reset();  // sources leave the mixer before it goes
    mixer.reset();
  }
  AudioSource* Source(const char* clip) {
    Object* o = f.world->NewObject(clip);
    auto* s = o->AddComponent<AudioSource>();
    // The clip is set before Bring, so the source already has it on entering the world.
    s->clip = f.world->assets().FindClip(clip);
    f.world->Bring(o);
    return s;
  }
  WorldFixture f;
  std::unique_ptr<OpenAlMixer> mixer;
};

TEST_F(OpenAlMixerTest, SourcesPlayTheirClipUntilStoppedOrRemoved) {
  mixer->AddClip(Tone("beep", 0.5f));
  AudioSource* a = Source("beep");
  AudioSource* b = Source("beep");
  a->Play();
  b->Play();
  EXPECT_EQ(mixer->VoiceClip(*a), "beep");
  EXPECT_EQ(mixer->PlayingVoices(), 2);
  a->Stop();
  EXPECT_EQ(mixer->VoiceClip(*a), "");
  EXPECT_EQ(mixer->PlayingVoices(), 1);
  // b was never stopped, so the count falling from 1 to 0 is due to its removal.
  f.world->Destroy(&b->object());
  f.world->Frame(0.02f);
  EXPECT_EQ(mixer->PlayingVoices(), 0);
}

TEST_F(OpenAlMixerTest, ClipsComeFromTheProviderOnceAndUnknownOnesAreSilent) {
  int asked = 0;
  mixer->SetClipProvider([&](const std::string& name, OpenAlMixer& m) {
    ++asked;
    if (name == "music") m.AddClip(Tone("music", 2.f));
  });
  AudioSource* music = Source("music");
  music->loop = true;
  music->volume = 0.3f;
  music->Play();
  EXPECT_EQ(mixer->VoiceClip(*music), "music");
  AudioSource* other = Source("unheard");
  other->Play();
  other->Play();
  EXPECT_EQ(mixer->VoiceClip(*other), "");
  // One request for "music" and one for "unheard". The provider adds nothing for the second, and
  // that miss is remembered, so playing it again does not ask again.
  EXPECT_EQ(asked, 2);  // once for each name, however often it plays
  // Volume and mute are followed every frame without restarting the sound.
  music->mute = true;
  f.world->Frame(0.02f);
  EXPECT_EQ(mixer->PlayingVoices(), 1);
}

TEST_F(OpenAlMixerTest, ReplacingAClipSilencesItsVoicesFirst) {
  mixer->AddClip(Tone("beep", 0.5f));
  AudioSource* a = Source("beep");
  a->Play();
  // a is still playing here. OpenAL refuses to delete a buffer attached to a source, so the voice
  // has to let go of the old samples first.
  mixer->AddClip(Tone("beep", 0.2f));
  EXPECT_EQ(mixer->VoiceClip(*a), "");
  a->Play();
  EXPECT_EQ(mixer->VoiceClip(*a), "beep");
}

}  // namespace
}  // namespace bs::windowtest
