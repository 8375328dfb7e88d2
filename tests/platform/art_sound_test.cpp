/*
 * Checks generated audio: the effect clips for loudness, length and a quiet end, the music tracks
 * for level and for not repeating, and the WAV writer by the bytes it leaves on disk. The fixture
 * builds the effects once and its tests read that shared set, while music is generated inside each
 * test. Sameness is checked between builds in one run, not against stored values, so a changed
 * sound passes while it stays repeatable, distinct and within the ranges.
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
#include "support/scratch.h"

namespace bs::art {
namespace {

// Folds in the samples in order, one 16-bit value per step; name, rate and channels are left out.
// The cast to uint16_t keeps a negative sample from filling the upper bits: -1 goes in as 65535.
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
  for (int16_t s : c.samples) top = std::max(top, std::abs(static_cast<int>(s)));
  return top;
}

// Root mean square as a fraction of full scale: a steady 16384 gives 0.5. The caller must keep
// from + count within the clip and count above 0, since neither is checked.
double Rms(const PcmClip& c, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count; ++i) sum += double(c.samples[i]) * c.samples[i];
  return std::sqrt(sum / count) / 32768.0;
}

class SoundTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sounds_ = new std::vector<PcmClip>(BuildGameSounds()); }
  static void TearDownTestSuite() { delete sounds_; }
  static const std::vector<PcmClip>& Sounds() { return *sounds_; }

 private:
  static std::vector<PcmClip>* sounds_;
};
std::vector<PcmClip>* SoundTest::sounds_ = nullptr;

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
  // This count and the exactly-once check below together make the table the full list, so a new
  // effect needs a row here.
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
    // A clip may start abruptly, at up to 8191, though it must end near zero.
    EXPECT_LT(std::abs(c->samples.front()), 32768 / 4) << e.name;
  }
  EXPECT_EQ(FindClip(Sounds(), "music"), nullptr);
}

TEST_F(SoundTest, SameBytesEveryBuildAndNoTwoAlike) {
  std::vector<PcmClip> again = BuildGameSounds();
  ASSERT_EQ(again.size(), Sounds().size());
  for (size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].name, Sounds()[i].name);
    EXPECT_EQ(Hash(again[i]), Hash(Sounds()[i])) << again[i].name;
  }
  for (size_t i = 0; i < Sounds().size(); ++i)
    for (size_t j = i + 1; j < Sounds().size(); ++j)
      EXPECT_NE(Hash(Sounds()[i]), Hash(Sounds()[j]))
          << Sounds()[i].name << " = " << Sounds()[j].name;
}

// The floor of 1e-9 turns silence into -180 dB instead of minus infinity; 0.1 gives -20.
double Db(double x) { return 20 * std::log10(std::max(x, 1e-9)); }

// Each track goes on changing: a stretch heard once is not heard again for at least 90 s,
// the tracks are not one another, and opening a track again gives the same samples.
TEST(Music, EveryTrackKeepsChangingAndIsItsOwn) {
  // The probe starts at 3 s and lasts 2 s, so 95 s leaves room for later starts up to 93 s, the
  // full 90 s after it.
  constexpr float kSeconds = 95;
  const size_t second = 44100;
  std::vector<uint64_t> openings;
  for (int track = 0; track < kMusicTracks; ++track) {
    SCOPED_TRACE("track " + std::to_string(track));
    const PcmClip m = MusicExcerpt(track, kSeconds);
    ASSERT_EQ(m.channels, 1);
    ASSERT_EQ(m.sampleRate, 44100);
    ASSERT_EQ(m.samples.size(), size_t(kSeconds * second));
    auto window = [&](size_t at, size_t n) {
      return std::vector<int16_t>(m.samples.begin() + at, m.samples.begin() + at + n);
    };
    // Two 2 s windows 30 s apart.
    EXPECT_NE(window(4 * second, 2 * second), window(34 * second, 2 * second));
    // A 2 s stretch from early on never comes back within the 90 s after it.
    const size_t from = 3 * second, n = 2 * second;
    const std::vector<int16_t> probe = window(from, n);
    // Starts one sample on, as the probe matches itself at from. Comparing the first sample before
    // the rest keeps the scan of 3,969,000 positions (90 x 44100) cheap.
    for (size_t at = from + 1; at + n <= m.samples.size(); ++at)
      if (m.samples[at] == probe[0] &&
          std::equal(probe.begin(), probe.end(), m.samples.begin() + at))
        ADD_FAILURE() << "the stretch at 3 s comes back at " << at / double(second) << " s";
    // Music, not silence, and well under full scale so the effects stand above it.
    const double rms = Rms(m, 10 * second, 60 * second);
    std::printf("track %d: RMS %.1f dBFS, peak %.1f dBFS\n", track, Db(rms), Db(Peak(m) / 32768.0));
    EXPECT_GT(Db(rms), -36) << Db(rms);
    EXPECT_LT(Db(rms), -20) << Db(rms);
    EXPECT_LT(Db(Peak(m) / 32768.0), -6);
    // Filling samples is enough, as Hash reads nothing else. The fresh 30 s excerpt must match the
    // first 30 s of the 95 s one, so the music may not depend on the length asked for.
    PcmClip head;
    head.samples = window(0, 30 * second);
    openings.push_back(Hash(head));
    EXPECT_EQ(Hash(MusicExcerpt(track, 30)), openings.back());
  }
  for (size_t i = 0; i < openings.size(); ++i)
    for (size_t j = i + 1; j < openings.size(); ++j) EXPECT_NE(openings[i], openings[j]) << i << j;
  // The edges of the blocks of ten: 1 and 10 give track 1, 11 gives 2 and 80 gives 8, while 0 and
  // 81 give track 0.
  EXPECT_EQ(MusicTrackOf(0), 0);
  EXPECT_EQ(MusicTrackOf(1), 1);
  EXPECT_EQ(MusicTrackOf(10), 1);
  EXPECT_EQ(MusicTrackOf(11), 2);
  EXPECT_EQ(MusicTrackOf(80), 8);
  EXPECT_EQ(MusicTrackOf(81), 0);
}

// A stream read in small pieces, as the mixer reads it, gives what one long read gives.
TEST(Music, ReadInPiecesIsTheSameMusic) {
  const PcmClip whole = MusicExcerpt(3, 3);
  auto s = OpenMusic(3);
  std::vector<int16_t> pieces(whole.samples.size());
  size_t at = 0;
  // Piece sizes run 1, 8, 57, 400, 2801, 4608 and so on, staying between 1 and 5000, so reads
  // begin at uneven places and the loop always moves on. The last piece is cut to what the buffer
  // still holds.
  for (int n = 1; at < pieces.size(); n = n * 7 % 5000 + 1) {
    const int take = static_cast<int>(std::min<size_t>(n, pieces.size() - at));
    s->Read(pieces.data() + at, take);
    at += take;
  }
  EXPECT_EQ(pieces, whole.samples);
}

TEST_F(SoundTest, WavFileHoldsTheClip) {
  const PcmClip* tick = FindClip(Sounds(), "tick");
  ASSERT_NE(tick, nullptr);
  std::string path = test::Scratch() + "/art_sound_test.wav";
  std::string error;
  ASSERT_TRUE(WriteWav(*tick, path, &error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  ASSERT_EQ(bytes.size(), 44 + tick->samples.size() * 2);
  // Put together from single bytes, low one first, whatever the host's byte order; unsigned char
  // keeps bytes from 0x80 up from turning negative. The rate 44100 is stored as 44 AC 00 00.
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
  // Sample 10 begins 20 bytes after the 44-byte header.
  std::memcpy(&first, bytes.data() + 44 + 20, 2);
  EXPECT_EQ(first, tick->samples[10]);

  std::string bad = "/nonexistent-dir/tick.wav";
  EXPECT_FALSE(WriteWav(*tick, bad, &error));
  EXPECT_NE(error.find(bad), std::string::npos) << error;
}

}  // namespace
}  // namespace bs::art
