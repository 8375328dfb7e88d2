// Quads that cannot change a pixel are left out of the frame; every other quad stays, in order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/gl/occlusion.h"

namespace bs::gl {
namespace {

constexpr int kW = 320, kH = 180;

// 8x4 texels: the left half opaque, the right half half-transparent.
Atlas TwoHalves() {
  Atlas a;
  a.width = 8;
  a.height = 4;
  a.rgba.assign(8 * 4 * 4, 255);
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 8; ++x) a.rgba[(y * 8 + x) * 4 + 3] = 128;
  return a;
}

// uv in the middle of the opaque half, where a texel of filtering stays opaque.
constexpr Vec2 kSolidUv{0.25f, 0.5f};
constexpr Vec2 kSeeThroughUv{0.75f, 0.5f};

void Rect(DrawList& l, bs::Rect r, float alpha = 1.f, Vec2 uv = kSolidUv, bool text = false) {
  l.AddRect(r, uv, uv, {1, 1, 1, alpha}, text);
}

// Which of the list's quads were kept, by their x (every quad in a case has its own).
std::vector<float> KeptXs(const DrawList& l) {
  std::vector<float> xs;
  for (size_t q = 0; q < l.QuadCount(); ++q) xs.push_back(l.vertices()[q * 4].x);
  return xs;
}

TEST(OcclusionCuller, DropsOnlyWhatAnOpaqueRectangleLaterHidesOrWhatIsOffTheFramebuffer) {
  struct Case {
    const char* name;
    void (*fill)(DrawList&);
    std::vector<float> kept;  // by x
  };
  const Case cases[] = {
      {"a full-screen opaque cover hides everything before it, nothing after",
       [](DrawList& l) {
         Rect(l, {1, 1, 50, 50});
         Rect(l, {2, 100, 300, 70}, 0.5f);
         Rect(l, {0, 0, kW, kH});
         Rect(l, {3, 3, 10, 10}, 0.5f);
       },
       {0, 3}},
      {"a cover larger than the framebuffer hides as much",
       [](DrawList& l) {
         Rect(l, {1, 1, 50, 50});
         Rect(l, {-20, -20, kW + 40, kH + 40});
       },
       {-20}},
      {"a see-through tint hides nothing",
       [](DrawList& l) {
         Rect(l, {1, 1, 50, 50});
         Rect(l, {0, 0, kW, kH}, 0.99f);
       },
       {1, 0}},
      {"see-through texels hide nothing",
       [](DrawList& l) {
         Rect(l, {1, 1, 50, 50});
         Rect(l, {0, 0, kW, kH}, 1.f, kSeeThroughUv);
       },
       {1, 0}},
      {"glyphs hide nothing",
       [](DrawList& l) {
         Rect(l, {1, 1, 50, 50});
         Rect(l, {0, 0, kW, kH}, 1.f, kSolidUv, true);
       },
       {1, 0}},
      {"inside a panel a pixel in from its edges is hidden; up to its edge only what lies "
       "beyond a pixel in is drawn",
       [](DrawList& l) {
         Rect(l, {101, 41, 98, 98});     // one pixel in all round
         Rect(l, {100.5f, 60, 20, 20});  // half a pixel from the left edge
         Rect(l, {150, 60, 49.5f, 20});  // half a pixel from the right edge
         Rect(l, {100, 40, 100, 100});
       },
       {100.5f, 199, 100}},
      {"a panel too small to be worth testing against hides nothing",
       [](DrawList& l) {
         Rect(l, {11, 11, 5, 5});
         Rect(l, {10, 10, 10, 10});
       },
       {11, 10}},
      {"quads wholly off the framebuffer go, those that reach onto it stay",
       [](DrawList& l) {
         Rect(l, {-60, 10, 60, 10});
         Rect(l, {kW, 10, 60, 10});
         Rect(l, {-59, 10, 60, 10});
         Rect(l, {5, kH, 10, 10});
       },
       {-59}},
  };
  const Atlas atlas = TwoHalves();
  OcclusionCuller culler(atlas);
  for (const Case& c : cases) {
    DrawList list, scratch;
    c.fill(list);
    const DrawList& out = culler.Visible(list, kW, kH, scratch);
    EXPECT_EQ(KeptXs(out), c.kept) << c.name;
    EXPECT_EQ(culler.lastCulled(), list.QuadCount() - c.kept.size()) << c.name;
    if (culler.lastCulled() == 0) {
      EXPECT_EQ(&out, &list) << c.name << ": no copy made";
    }
  }
}

// The filter reaches a texel beyond the sampled ones on every side, and into the last row.
TEST(OcclusionCuller, ACoverNextToSeeThroughTexelsHidesNothing) {
  // 8x8 opaque texels but three, each beside one of the covers below.
  Atlas atlas;
  atlas.width = atlas.height = 8;
  atlas.rgba.assign(8 * 8 * 4, 255);
  const std::pair<int, int> seeThrough[] = {{2, 1}, {6, 4}, {6, 7}};
  for (auto [x, y] : seeThrough) atlas.rgba[(y * 8 + x) * 4 + 3] = 0;
  auto texel = [](int x, int y) { return Vec2{(x + 0.5f) / 8, (y + 0.5f) / 8}; };
  struct Case {
    const char* name;
    Vec2 uv;
    size_t culled;
  };
  const Case cases[] = {
      {"see-through texel to its left", texel(3, 1), 0},
      {"see-through row above it", texel(6, 5), 0},
      {"see-through row below it", texel(6, 6), 0},
      {"opaque all round", texel(1, 5), 1},
  };
  OcclusionCuller culler(atlas);
  for (const Case& c : cases) {
    DrawList list, scratch;
    Rect(list, {1, 1, 50, 50});
    Rect(list, {0, 0, kW, kH}, 1.f, c.uv);
    culler.Visible(list, kW, kH, scratch);
    EXPECT_EQ(culler.lastCulled(), c.culled) << c.name;
  }
}

TEST(OcclusionCuller, ATurnedQuadCoversNothingButIsHiddenUnderACover) {
  const Atlas atlas = TwoHalves();
  OcclusionCuller culler(atlas);
  auto turned = [](DrawList& l, Vec2 c, float half, float deg) {
    const float a = deg * 3.14159265f / 180.f;
    Vec2 p[4], uv[4];
    for (int i = 0; i < 4; ++i) {
      const float t = a + i * 3.14159265f / 2.f;
      p[i] = {c.x + half * std::cos(t), c.y + half * std::sin(t)};
      uv[i] = kSolidUv;
    }
    l.AddQuad(p, uv, {1, 1, 1, 1});
  };
  DrawList list, scratch;
  Rect(list, {150, 80, 10, 10});
  turned(list, {160, 90}, 400, 30);  // covers the screen, yet is no rectangle on it
  EXPECT_EQ(culler.Visible(list, kW, kH, scratch).QuadCount(), 2u);

  DrawList under;
  turned(under, {160, 90}, 20, 30);
  Rect(under, {0, 0, kW, kH});
  EXPECT_EQ(culler.Visible(under, kW, kH, scratch).QuadCount(), 1u);
}

}  // namespace
}  // namespace bs::gl
