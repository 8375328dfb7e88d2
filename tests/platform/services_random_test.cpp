/*
 * Checks the random generator in two ways: exact sequences for given seeds, and the limits and
 * spread of its whole-number and float ranges. Whole-number ranges leave out the maximum, while
 * float ranges include both ends. The statistical tests use fixed seeds too, so a run gives the
 * same draws each time and does not fail now and then by chance.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "platform/services/random.h"

namespace bs {
namespace {

TEST(RandomTest, ASeedReplaysTheSameSequence) {
  Random a(2024), b(2024), other(2025);
  std::vector<int> first, replay, different;
  for (int n = 0; n < 100; ++n) {
    first.push_back(a.Range(0, 1000));
    replay.push_back(b.Range(0, 1000));
    different.push_back(other.Range(0, 1000));
  }
  EXPECT_EQ(first, replay);
  EXPECT_NE(first, different);
  // Reseeding a used generator must restart the sequence from its first value.
  a.Seed(2024);
  for (int n = 0; n < 100; ++n) ASSERT_EQ(a.Range(0, 1000), first[n]);
}

// Pinned so a seeded run replays identically in every build (g++/libstdc++
// and em++/libc++ were checked to agree) and across versions of the game.
TEST(RandomTest, SequenceIsPinned) {
  // xoshiro256** over splitmix64(0), as its authors' reference code gives it.
  Random raw(0);
  EXPECT_EQ(raw.Next(), 0x99ec5f36cb75f2b4ull);
  EXPECT_EQ(raw.Next(), 0xbf6e1f784956452aull);

  Random random(1);
  std::vector<int> ints;
  for (int n = 0; n < 8; ++n) ints.push_back(random.Range(0, 100));
  std::vector<float> floats;
  // The floats continue from the state the eight whole numbers left behind, so adding or removing
  // a draw above changes the expected floats.
  for (int n = 0; n < 4; ++n) floats.push_back(random.Range(-1.f, 1.f));
  EXPECT_EQ(ints, (std::vector<int>{57, 22, 0, 83, 71, 62, 86, 29}));
  EXPECT_EQ(floats, (std::vector<float>{-0.5498842f, 0.583582282f, -0.236031771f, 0.19469583f}));
}

TEST(RandomTest, WholeNumbersCoverTheHalfOpenRangeEvenly) {
  struct Case {
    int min, max;
  };
  const Case cases[] = {{0, 2}, {0, 10}, {-5, 3}, {1, 81}, {-100, -90}};
  Random random(99);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
    const int span = c.max - c.min;
    // Draws grow with the span to keep 2000 expected per value: {0, 10} takes 20000.
    const int draws = 2000 * span;
    std::vector<int> counts(span, 0);
    for (int n = 0; n < draws; ++n) {
      const int v = random.Range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
      // Subtracting the minimum turns a value into an index: in {-5, 3}, -5 counts at 0 and 2 at
      // 7.
      ++counts[v - c.min];
    }
    // 2000 expected per value; a fair generator stays far inside ±15%.
    for (int k = 0; k < span; ++k) {
      EXPECT_NEAR(counts[k], 2000, 300) << "value " << c.min + k;
    }
  }
}

TEST(RandomTest, EmptyOrInvertedRangeGivesTheMinimum) {
  Random random(3);
  // In {0, INT_MIN} the distance from max up to min is 2^31, one more than an int can hold.
  const std::pair<int, int> cases[] = {{5, 5}, {5, 3}, {0, INT_MIN}, {INT_MAX, INT_MAX}};
  for (auto [min, max] : cases) EXPECT_EQ(random.Range(min, max), min);
}

TEST(RandomTest, TheWidestRangeStaysInside) {
  Random random(4);
  bool negative = false, positive = false;
  for (int n = 0; n < 1000; ++n) {
    // This span is 2^32 - 1, which does not fit in an int either.
    const int v = random.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, FloatsStayInTheClosedRange) {
  struct Case {
    float min, max;
  };
  const Case cases[] = {{0.f, 1.f},   {-1.f, 1.f}, {0.1f, 0.3f},
                        {-1e6f, 3.f}, {2.f, 2.f},  {1.f, -1.f}};
  Random random(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
    // The pair {1, -1} is inverted, and its draws must still lie between the two ends.
    const float low = std::min(c.min, c.max), high = std::max(c.min, c.max);
    double sum = 0;
    constexpr int kDraws = 20000;
    for (int n = 0; n < kDraws; ++n) {
      const float v = random.Range(c.min, c.max);
      ASSERT_GE(v, low);
      ASSERT_LE(v, high);
      sum += v;
    }
    // The mean may stray by 2% of the span: 0.5 ± 0.02 for {0, 1}. The added 1e-6 leaves some
    // tolerance for {2, 2}, whose span is zero.
    EXPECT_NEAR(sum / kDraws, (double(low) + high) / 2, (double(high) - low) * 0.02 + 1e-6);
  }
}

TEST(RandomTest, FloatsReachBothEnds) {
  // Each end has a chance of one in 2^24 + 1 per draw.
  Random random(6);
  bool sawMin = false, sawMax = false;
  // 2^28 draws give about 16 expected hits per end; the loop stops as soon as both are seen.
  for (long n = 0; n < (1L << 28) && !(sawMin && sawMax); ++n) {
    const float v = random.Range(0.1f, 0.7f);
    sawMin |= v == 0.1f;
    sawMax |= v == 0.7f;
  }
  EXPECT_TRUE(sawMin);
  EXPECT_TRUE(sawMax);
}

}  // namespace
}  // namespace bs
