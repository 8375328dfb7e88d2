/*
 * Checks the sprite atlas that BuildGameAtlas returns and the PNG that WritePng makes of it. One
 * atlas is built before the first test and freed after the last, and the tests read it through a
 * const reference. Region finds a sprite by name and Px turns a position inside it into the
 * address of its four RGBA bytes, so the checks of opacity, colour, direction and seams are loops
 * over these two. The layout test checks the one-pixel margin that reads just outside a sprite
 * rely on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "art/atlas.h"
#include "support/scratch.h"

namespace bs::art {
namespace {

// The names scene files refer to.
const std::vector<std::string> kSpriteNames = {
    "player_rest",   "player_aim",     "player_fire",     "player_dead1",
    "player_dead2",  "player_dead3",   "enemy_walk1",     "enemy_walk2",
    "enemy_shoot1",  "enemy_shoot2",   "enemy_dead1",     "enemy_dead2",
    "enemy_dead3",   "wall",           "background",      "ammo_box",
    "ammo_box_hit1", "ammo_box_hit2",  "bullet_player",   "bullet_enemy",
    "bullet_icon",   "marker_cross",   "medal",           "medal_empty",
    "muzzle_flash",  "spark",          "blood",           "particle_dot",
    "button",        "button_pressed", "button_disabled", "panel",
    "arrow_left",    "arrow_right",    "slider_track",    "slider_fill",
    "slider_knob",   "lock",           "white",           "waypoint",
    "zone",          "obstacle"};

class AtlasTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { atlas_ = new Atlas(BuildGameAtlas()); }
  static void TearDownTestSuite() {
    delete atlas_;
    atlas_ = nullptr;
  }
  static const Atlas& A() { return *atlas_; }

  // Coordinates count from the sprite's top left corner. With an image 256 wide and a region at
  // (1, 1), position (0, 0) is byte (1 * 256 + 1) * 4 = 1028. There is no bounds check: -1 or the
  // sprite's width lands in the margin, and anything further reads a neighbour or leaves the
  // buffer.
  static const uint8_t* Px(const AtlasRegion& r, int x, int y) {
    return &A().rgba[(static_cast<size_t>(r.y + y) * A().width + r.x + x) * 4];
  }
  // A missing name throws, which GoogleTest reports as a failure of the running test, so callers
  // need no null check.
  static const AtlasRegion& Region(const std::string& name) {
    const AtlasRegion* r = A().Find(name);
    if (!r) throw std::runtime_error("no sprite " + name);
    return *r;
  }
  // Fraction of the sprite's pixels that are mostly opaque.
  static double OpaqueFraction(const std::string& name) {
    const AtlasRegion& r = Region(name);
    int n = 0;
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) n += Px(r, x, y)[3] > 128;
    // A sprite of no area would give 0.0 / 0, a NaN, and NaN fails the greater-than checks made on
    // the result.
    return static_cast<double>(n) / (r.w * r.h);
  }

 private:
  static Atlas* atlas_;
};
Atlas* AtlasTest::atlas_ = nullptr;

TEST_F(AtlasTest, SameImageEveryBuild) {
  Atlas again = BuildGameAtlas();
  EXPECT_EQ(again.width, A().width);
  EXPECT_EQ(again.height, A().height);
  EXPECT_TRUE(again.rgba == A().rgba);
  // With equal counts, finding each of our names in the second atlas also means that it holds no
  // extra ones.
  ASSERT_EQ(again.regions.size(), A().regions.size());
  for (const auto& [name, r] : A().regions) {
    const AtlasRegion* o = again.Find(name);
    ASSERT_NE(o, nullptr) << name;
    EXPECT_EQ(o->x, r.x) << name;
    EXPECT_EQ(o->y, r.y) << name;
  }
}

TEST_F(AtlasTest, EveryNamedSpriteHasAPlaceOfItsOwn) {
  ASSERT_GT(A().width, 0);
  ASSERT_LE(A().width, 2048);
  ASSERT_LE(A().height, 2048);
  // Px indexes by width and row, so its addresses are right only for a buffer of four bytes a
  // pixel with no padding between rows.
  ASSERT_EQ(A().rgba.size(), static_cast<size_t>(A().width) * A().height * 4);
  for (const std::string& name : kSpriteNames) {
    const AtlasRegion* r = A().Find(name);
    ASSERT_NE(r, nullptr) << name;
    EXPECT_GT(r->w, 0) << name;
    EXPECT_GT(r->h, 0) << name;
    // One pixel of margin on every side for bilinear filtering at the edge.
    EXPECT_GE(r->x, 1) << name;
    EXPECT_GE(r->y, 1) << name;
    EXPECT_LE(r->x + r->w + 1, A().width) << name;
    EXPECT_LE(r->y + r->h + 1, A().height) << name;
    EXPECT_FLOAT_EQ(r->u0, static_cast<float>(r->x) / A().width) << name;
    EXPECT_FLOAT_EQ(r->v0, static_cast<float>(r->y) / A().height) << name;
    EXPECT_FLOAT_EQ(r->u1, static_cast<float>(r->x + r->w) / A().width) << name;
    EXPECT_FLOAT_EQ(r->v1, static_cast<float>(r->y + r->h) / A().height) << name;
    EXPECT_GT(r->pixelsPerUnit, 0) << name;
    EXPECT_TRUE(r->pivotX >= 0 && r->pivotX <= 1 && r->pivotY >= 0 && r->pivotY <= 1) << name;
    // The two borders together must leave at least one pixel of middle: with a width of 10, a
    // border of 4 passes and 5 fails.
    EXPECT_TRUE(r->border >= 0 && 2 * r->border < r->w && 2 * r->border < r->h) << name;
  }
  EXPECT_EQ(A().Find("no_such_sprite"), nullptr);

  // Grown by the one-pixel margin, no two regions may touch.
  std::vector<std::pair<std::string, AtlasRegion>> all(A().regions.begin(), A().regions.end());
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) {
      const AtlasRegion &a = all[i].second, &b = all[j].second;
      // Being clear on one axis is enough. A region at x = 1 with w = 10 fills columns 1 to 10 and
      // its margin is column 11; its neighbour's margin may then be column 12, so the neighbour
      // starts at 13 or later: 1 + 10 + 1 <= 13 - 1.
      bool apart = a.x + a.w + 1 <= b.x - 1 || b.x + b.w + 1 <= a.x - 1 ||
                   a.y + a.h + 1 <= b.y - 1 || b.y + b.h + 1 <= a.y - 1;
      EXPECT_TRUE(apart) << all[i].first << " overlaps " << all[j].first;
    }
}

TEST_F(AtlasTest, KeySpritesAreSolidEnoughToRead) {
  for (const char* name :
       {"player_rest",  "player_aim",    "player_fire",   "player_dead1", "player_dead3",
        "enemy_walk1",  "enemy_shoot1",  "enemy_dead3",   "wall",         "background",
        "ammo_box",     "ammo_box_hit2", "bullet_player", "bullet_enemy", "bullet_icon",
        "marker_cross", "medal",         "button",        "panel",        "lock",
        "white",        "obstacle",      "blood",         "muzzle_flash", "slider_knob"})
    EXPECT_GT(OpaqueFraction(name), 0.05) << name;
  // The walking pad is meant to be see-through, but visible.
  const AtlasRegion& zone = Region("zone");
  int maxAlpha = 0, minAlpha = 255;
  for (int y = 0; y < zone.h; ++y)
    for (int x = 0; x < zone.w; ++x) {
      maxAlpha = std::max<int>(maxAlpha, Px(zone, x, y)[3]);
      minAlpha = std::min<int>(minAlpha, Px(zone, x, y)[3]);
    }
  EXPECT_GT(maxAlpha, 100);
  // The centre has to be fainter than the strongest pixel found above, so a pad filled evenly at
  // either strength fails one of the two checks.
  EXPECT_LT(Px(zone, zone.w / 2, zone.h / 2)[3], 100);
}

TEST_F(AtlasTest, FramesOfOneAnimationDiffer) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"player_rest", "player_aim"},    {"player_aim", "player_fire"},
      {"player_dead1", "player_dead2"}, {"player_dead2", "player_dead3"},
      {"enemy_walk1", "enemy_walk2"},   {"enemy_shoot1", "enemy_shoot2"},
      {"enemy_walk1", "enemy_shoot1"},  {"enemy_dead1", "enemy_dead2"},
      {"enemy_dead2", "enemy_dead3"},   {"player_aim", "enemy_shoot1"},
      {"ammo_box", "ammo_box_hit1"},    {"ammo_box_hit1", "ammo_box_hit2"},
      {"button", "button_pressed"},     {"button", "button_disabled"},
      {"medal", "medal_empty"},         {"bullet_player", "bullet_enemy"},
      {"arrow_left", "arrow_right"},    {"slider_track", "slider_fill"}};
  for (const auto& [a, b] : pairs) {
    const AtlasRegion &ra = Region(a), &rb = Region(b);
    // Both sprites are read at the same x and y below, so unequal sizes have to end the test
    // before the loop reads outside the smaller one.
    ASSERT_EQ(ra.w, rb.w) << a << " / " << b;
    ASSERT_EQ(ra.h, rb.h) << a << " / " << b;
    int differing = 0;
    for (int y = 0; y < ra.h; ++y)
      for (int x = 0; x < ra.w; ++x) {
        const uint8_t *p = Px(ra, x, y), *q = Px(rb, x, y);
        int d = 0;
        for (int c = 0; c < 4; ++c) d += std::abs(p[c] - q[c]);
        // Differences are summed over R, G, B and A: 10 in each channel makes 40 and doesn't
        // count, 41 does. Colour hidden under zero alpha counts as well.
        differing += d > 40;
      }
    // More than one pixel in a hundred must differ. The division is whole, so a 64 by 64 sprite
    // needs 41, as 4096 / 100 is 40.
    EXPECT_GT(differing, ra.w * ra.h / 100) << a << " looks the same as " << b;
  }
}

TEST_F(AtlasTest, PlayerIsTealAndEnemiesAreRed) {
  // Gives sums weighted by alpha, not averages: (200, 100, 50) at alpha 51 adds 40, 20 and 10. The
  // checks compare channels of one sprite with each other, so dividing by the pixel count would
  // change nothing.
  auto mean = [&](const std::string& name) {
    const AtlasRegion& r = Region(name);
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) {
        const uint8_t* p = Px(r, x, y);
        for (int c = 0; c < 3; ++c) sum[c] += p[c] * (p[3] / 255.0);
      }
    return std::vector<double>{sum[0], sum[1], sum[2]};
  };
  for (const char* name : {"player_rest", "player_aim", "player_dead2"}) {
    auto m = mean(name);
    EXPECT_GT(m[1], m[0]) << name;
    EXPECT_GT(m[2], m[0]) << name;
  }
  for (const char* name : {"enemy_walk1", "enemy_shoot2", "enemy_dead2"}) {
    auto m = mean(name);
    EXPECT_GT(m[0], 1.3 * m[1]) << name;
    EXPECT_GT(m[0], 1.3 * m[2]) << name;
  }
}

TEST_F(AtlasTest, FiguresAndBulletsPointUp) {
  // Rows are stored top first; a flipped image would put the gun at the bottom.
  auto reach = [&](const std::string& name, bool up) {
    const AtlasRegion& r = Region(name);
    // The pivot is measured from the bottom but rows from the top. With h = 100 and pivotY = 0.3
    // the pivot is at row 70; a figure filling rows 10 to 89 then reaches 60 up and 19 down.
    float pivotRow = (1 - r.pivotY) * r.h;
    for (int i = 0; i < r.h; ++i) {
      int y = up ? i : r.h - 1 - i;
      for (int x = 0; x < r.w; ++x)
        if (Px(r, x, y)[3] > 200) return std::fabs(y - pivotRow);
    }
    // A sprite without a strongly opaque pixel reaches 0 both ways and so fails the check below.
    // The value is a float because both returns must deduce the same type.
    return 0.0f;
  };
  for (const char* name :
       {"player_rest", "player_aim", "player_fire", "enemy_walk1", "enemy_shoot1", "enemy_shoot2"})
    EXPECT_GT(reach(name, true), reach(name, false) + 5) << name;
  for (const char* name : {"bullet_player", "bullet_enemy"}) {
    const AtlasRegion& r = Region(name);
    EXPECT_GT(r.pivotY, 0.6f) << name;
    // The round sits on the pivot and is opaque; the trail below fades.
    int pivotRow = static_cast<int>((1 - r.pivotY) * r.h);
    EXPECT_GT(Px(r, r.w / 2, pivotRow)[3], 200) << name;
    EXPECT_LT(Px(r, r.w / 2, r.h - 3)[3], Px(r, r.w / 2, pivotRow + 8)[3]) << name;
  }
}

// The frame's floor and the chapters' floors all repeat without a seam.
TEST_F(AtlasTest, FloorsTileWithoutASeam) {
  for (const std::string name : {"background", "floor1", "floor2", "floor3", "floor4", "floor5",
                                 "floor6", "floor7", "floor8"}) {
    const AtlasRegion& r = Region(name);
    auto diff = [&](int x0, int y0, int x1, int y1) {
      const uint8_t *p = Px(r, x0, y0), *q = Px(r, x1, y1);
      return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
    };
    // Both totals add up h + w pairs of neighbouring pixels, one set over the wrap-around edges
    // and one along lines inside the tile, so they can be compared directly.
    long across = 0, inside = 0;
    for (int y = 0; y < r.h; ++y) {
      across += diff(r.w - 1, y, 0, y);
      inside += diff(r.w / 2 + 7, y, r.w / 2 + 8, y);
    }
    for (int x = 0; x < r.w; ++x) {
      across += diff(x, r.h - 1, x, 0);
      inside += diff(x, r.h / 2 + 7, x, r.h / 2 + 8);
    }
    // The added term allows two levels a pair, which keeps a nearly flat floor from failing on
    // rounding. For 256 by 256 and inside = 1000 the limit is 2000 + 1024 = 3024.
    EXPECT_LE(across, 2 * inside + 2 * (r.w + r.h)) << name;
    // The margin continues the opposite edge, so copies laid side by side
    // filter cleanly.
    for (int y = 0; y < r.h; y += 17) {
      const uint8_t *pad = Px(r, -1, y), *far = Px(r, r.w - 1, y);
      EXPECT_TRUE(std::equal(pad, pad + 4, far)) << name << " row " << y;
    }
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) ASSERT_EQ(Px(r, x, y)[3], 255) << name;
  }
}

// Each chapter's walls and floor are its own: no two chapters look alike.
TEST_F(AtlasTest, ChaptersHaveFloorsAndWallsOfTheirOwn) {
  auto mean = [&](const std::string& name) {
    const AtlasRegion& r = Region(name);
    double c[3] = {0, 0, 0};
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x)
        for (int k = 0; k < 3; ++k) c[k] += Px(r, x, y)[k];
    // Here the sums are divided by the area, because two different sprites are compared and their
    // sizes need not match.
    return std::vector<double>{c[0] / (r.w * r.h), c[1] / (r.w * r.h), c[2] / (r.w * r.h)};
  };
  for (const char* kind : {"floor", "wall"})
    for (int i = 1; i <= 8; ++i)
      for (int j = i + 1; j <= 8; ++j) {
        const auto a = mean(kind + std::to_string(i)), b = mean(kind + std::to_string(j));
        const double d = std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
        // The distance adds up the three channels, so averages 4 levels apart in each give 12 and
        // still count as alike.
        EXPECT_GT(d, 12) << kind << i << " and " << kind << j << " look alike";
      }
  EXPECT_GT(OpaqueFraction("wall5"), 0.99);  // opaque to its edges, like `wall`
}

TEST_F(AtlasTest, WhiteIsOpaqueWhiteToItsMargin) {
  const AtlasRegion& r = Region("white");
  // Runs from -1 to w and h inclusive to take in the margin, since bilinear filtering at the edge
  // blends it in and another colour there would tint the sprite.
  for (int y = -1; y <= r.h; ++y)
    for (int x = -1; x <= r.w; ++x)
      for (int c = 0; c < 4; ++c) ASSERT_EQ(Px(r, x, y)[c], 255) << x << "," << y;
}

TEST_F(AtlasTest, WritesAPngAndNamesAPathItCannotWrite) {
  std::string path = test::Scratch() + "/art_atlas_test.png";
  std::string error;
  ASSERT_TRUE(WritePng(A(), path, &error)) << error;
  std::ifstream in(path, std::ios::binary);
  char magic[8] = {};
  in.read(magic, 8);
  // A PNG file has these letters in bytes 1 to 3 of its signature. The buffer starts as zeros, so
  // a file too short to hold them fails here too.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  std::remove(path.c_str());

  std::string bad = "/nonexistent-dir/atlas.png";
  EXPECT_FALSE(WritePng(A(), bad, &error));
  EXPECT_NE(error.find(bad), std::string::npos) << error;
  // This path could be written a moment ago, so the refusal has to come from the empty atlas.
  EXPECT_FALSE(WritePng(Atlas{}, path, &error));
}

}  // namespace
}  // namespace bs::art
