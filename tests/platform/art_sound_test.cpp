/*
 * Checks the sound effects and the music loop that the game builds in code, the StereoLoop buffer
 * and the WAV writer. The fixture builds both sets of clips once and the tests only read them;
 * Hash, Peak and Rms reduce a clip to one number to compare. Effects are checked for shape and
 * repeatability, the music for what happens where its end meets its start. StereoLoop gets a small
 * case worked by hand, as a long mix can't show an exact result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "art/sounds.h"
#include "art/stereo_loop.h"
#include "support/scratch.h"

namespace bs::art {
namespace {

// Each sample is xored in and then multiplied, so order matters as well as content. The name, rate
// and channel count stay out. The cast to uint16_t makes -1 into 65535; without it the sign would
// spread over the upper 48 bits.
uint64_t Hash(const PcmClip& c) {
  uint64_t h = 1469598103934665603ull;
  for (int16_t s : c.samples) {
    h ^= static_cast<uint16_t>(s);
    h *= 1099511628211ull;
  }
  return h;
}

int Peak(const PcmClip& c) {
  int top = 0;
  // Widened to int before abs, because -32768 has no positive counterpart in 16 bits.
  for (int16_t s : c.samples) top = std::max(top, std::abs(static_cast<int>(s)));
  return top;
}

// Takes a start and a length in samples, not frames, so for stereo both channels are mixed
// together. The range must lie inside the clip and not be empty. The result is a share of full
// scale: a steady 16384 gives 0.5.
double Rms(const PcmClip& c, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count; ++i) sum += double(c.samples[i]) * c.samples[i];
  return std::sqrt(sum / count) / 32768.0;
}

class SoundTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sounds_ = new std::vector<PcmClip>(BuildGameSounds());
    music_ = new PcmClip(BuildMusicLoop());
  }
  static void TearDownTestSuite() {
    delete sounds_;
    delete music_;
  }
  static const std::vector<PcmClip>& Sounds() { return *sounds_; }
  static const PcmClip& Music() { return *music_; }

 private:
  static std::vector<PcmClip>* sounds_;
  static PcmClip* music_;
};
std::vector<PcmClip>* SoundTest::sounds_ = nullptr;
PcmClip* SoundTest::music_ = nullptr;

TEST_F(SoundTest, EveryEffectIsThereWithASaneShape) {
  struct Expect {
    const char* name;
    float minSeconds, maxSeconds;
  } table[] = {
      {"shot", 0.1f, 0.6f},         {"enemy_shot", 0.1f, 0.6f},   {"ricochet", 0.15f, 0.8f},
      {"hit", 0.08f, 0.6f},         {"death_player", 0.4f, 2.0f}, {"death_enemy1", 0.2f, 1.2f},
      {"death_enemy2", 0.2f, 1.2f}, {"death_enemy3", 0.2f, 1.2f}, {"ammo", 0.15f, 1.0f},
      {"medal", 0.2f, 1.5f},        {"tick", 0.01f, 0.12f},       {"extra_ricochet", 0.2f, 1.5f},
      {"button", 0.02f, 0.2f},      {"win", 0.6f, 3.0f},          {"lose", 0.6f, 3.0f}};
  // Together with the check that each name occurs exactly once, equal counts mean that the table
  // lists the whole set: a new effect needs a row here.
  EXPECT_EQ(Sounds().size(), std::size(table));
  for (const Expect& e : table) {
    const PcmClip* c = FindClip(Sounds(), e.name);
    ASSERT_NE(c, nullptr) << e.name;
    EXPECT_EQ(std::count_if(Sounds().begin(), Sounds().end(),
                            [&](const PcmClip& o) { return o.name == e.name; }),
              1)
        << e.name;
    EXPECT_EQ(c->sampleRate, 44100) << e.name;
    EXPECT_EQ(c->channels, 1) << e.name;
    EXPECT_GE(c->Seconds(), e.minSeconds) << e.name;
    EXPECT_LE(c->Seconds(), e.maxSeconds) << e.name;
    // Loud enough to hear, never at the rails.
    int peak = Peak(*c);
    EXPECT_GT(peak, 32768 / 3) << e.name;
    EXPECT_LT(peak, 32767) << e.name;
    // Ends at rest, so stopping or finishing never clicks.
    EXPECT_LT(std::abs(c->samples.back()), 100) << e.name;
    EXPECT_LT(std::abs(c->samples.front()), 32768 / 4) << e.name;
  }
  EXPECT_EQ(FindClip(Sounds(), "music"), nullptr);
}

TEST_F(SoundTest, SameBytesEveryBuildAndNoTwoAlike) {
  std::vector<PcmClip> again = BuildGameSounds();
  ASSERT_EQ(again.size(), Sounds().size());
  for (size_t i = 0; i < again.size(); ++i) {
    // Position is compared too, so a rebuild that returns the same clips in another order fails.
    EXPECT_EQ(again[i].name, Sounds()[i].name);
    EXPECT_EQ(Hash(again[i]), Hash(Sounds()[i])) << again[i].name;
  }
  EXPECT_EQ(Hash(BuildMusicLoop()), Hash(Music()));
  for (size_t i = 0; i < Sounds().size(); ++i)
    for (size_t j = i + 1; j < Sounds().size(); ++j)
      EXPECT_NE(Hash(Sounds()[i]), Hash(Sounds()[j]))
          << Sounds()[i].name << " = " << Sounds()[j].name;
}

TEST_F(SoundTest, MusicLoopsWithoutASeam) {
  const PcmClip& m = Music();
  EXPECT_EQ(m.name, "music");
  EXPECT_EQ(m.sampleRate, 44100);
  ASSERT_EQ(m.channels, 2);
  ASSERT_EQ(m.samples.size() % 2, 0u);
  EXPECT_GE(m.Seconds(), 16.0f);
  EXPECT_LE(m.Seconds(), 30.0f);
  EXPECT_GT(Peak(m), 32768 / 2);
  EXPECT_LT(Peak(m), 32767);

  const size_t frames = m.samples.size() / 2;
  const size_t window = 441;  // 10 ms each side of the loop point
  for (int ch = 0; ch < 2; ++ch) {
    auto at = [&](size_t frame) { return static_cast<int>(m.samples[(frame % frames) * 2 + ch]); };
    // The jump from the last frame to the first is no bigger than the jumps
    // just around it.
    int local = 0;
    // Covers 441 steps on each side of the loop point, with the seam itself left out so that it
    // can't raise its own limit. Indexes past the end wrap in at(), so f = frames reads frame 0.
    for (size_t f = frames - window; f < frames + window; ++f)
      if (f != frames - 1) local = std::max(local, std::abs(at(f + 1) - at(f)));
    int seam = std::abs(at(0) - at(frames - 1));
    EXPECT_LE(seam, local) << "channel " << ch;
  }
  // Nor does it hide the seam by fading out and in.
  double body = Rms(m, 0, m.samples.size());
  // 2 * window samples are 441 stereo frames, or 10 ms; the same length is measured at the start
  // and at the end.
  EXPECT_GT(Rms(m, 0, 2 * window), 0.2 * body);
  EXPECT_GT(Rms(m, m.samples.size() - 2 * window, 2 * window), 0.2 * body);
  // And carries no offset that would thump when it starts.
  double mean = 0;
  for (int16_t s : m.samples) mean += s;
  EXPECT_LT(std::fabs(mean / m.samples.size()), 0.005 * 32768);
}

// The seam check above only catches gross faults under busy drums; the loop
// buffer is what makes the track exactly periodic, so check it directly.
TEST(StereoLoop, NotesPastTheEndCarryOnAtTheStart) {
  StereoLoop loop(10);
  loop.Stamp(8, {1, 2, 3, 4}, 2.0f, 0.0f);  // centre: each side gets gain / sqrt(2)
  loop.StampStereo(-1, {5, 6}, {7, 8});     // before the start is the end
  const float k = 2.0f * std::sqrt(0.5f);
  // In a loop of 10, the four values stamped at 8 land on 8, 9, 0 and 1, and the pair stamped at
  // -1 lands on 9 and 0. Stamps add up, so left slot 0 holds 3k + 6 and slot 9 holds 2k + 5, with
  // k about 1.414.
  const std::vector<float> left = {3 * k + 6, 4 * k, 0, 0, 0, 0, 0, 0, 1 * k, 2 * k + 5};
  const std::vector<float> right = {3 * k + 8, 4 * k, 0, 0, 0, 0, 0, 0, 1 * k, 2 * k + 7};
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_NEAR(loop.Left()[i], left[i], 1e-5) << i;
    EXPECT_NEAR(loop.Right()[i], right[i], 1e-5) << i;
  }
  StereoLoop hardLeft(4);
  // At -1 the left side gets the whole gain, not the 0.707 of it that the centre gives.
  hardLeft.Stamp(0, {1}, 1.0f, -1.0f);
  EXPECT_NEAR(hardLeft.Left()[0], 1.0f, 1e-6);
  EXPECT_NEAR(hardLeft.Right()[0], 0.0f, 1e-6);
}

TEST_F(SoundTest, WavFileHoldsTheClip) {
  const PcmClip* tick = FindClip(Sounds(), "tick");
  ASSERT_NE(tick, nullptr);
  std::string path = test::Scratch() + "/art_sound_test.wav";
  std::string error;
  ASSERT_TRUE(WriteWav(*tick, path, &error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Deleted before the checks on its content, so a failing ASSERT below leaves no file behind.
  std::remove(path.c_str());
  ASSERT_EQ(bytes.size(), 44 + tick->samples.size() * 2);
  // WAV numbers are stored low byte first: 0x44, 0xAC reads as 0xAC44 = 44100. Without the casts
  // to unsigned char, a byte such as 0xAC would turn negative where char is signed and spoil the
  // upper bits.
  auto u16 = [&](size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
  EXPECT_EQ(std::string(bytes.data() + 8, 4), "WAVE");
  EXPECT_EQ(u16(22), 1u);      // channels
  EXPECT_EQ(u32(24), 44100u);  // rate
  EXPECT_EQ(u16(34), 16u);     // bits
  EXPECT_EQ(u32(40), tick->samples.size() * 2);
  int16_t first;
  // The data starts at byte 44 and a sample takes two bytes, so 20 bytes further on is sample 10.
  std::memcpy(&first, bytes.data() + 44 + 20, 2);
  EXPECT_EQ(first, tick->samples[10]);

  std::string bad = "/nonexistent-dir/tick.wav";
  EXPECT_FALSE(WriteWav(*tick, bad, &error));
  EXPECT_NE(error.find(bad), std::string::npos) << error;
}

}  // namespace
}  // namespace bs::art
