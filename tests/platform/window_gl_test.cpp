// The GL ES 2 renderer on a real context: what it is given is what lands in the framebuffer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#define GLFW_INCLUDE_ES2
#include <GLFW/glfw3.h>

#include "app/register_game.h"
#include "platform/host/headless_host.h"
#include "platform/render/gl/frame_builder.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/sprite_quads.h"
#include "platform/render/gl/text_quads.h"
#include "platform/sdk/sdk_hub.h"
#include "support/game_host.h"
#include "window_test_support.h"

namespace bs::windowtest {
namespace {

class GlRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = NoDisplayReason();
    if (!why.empty()) GTEST_SKIP() << "no window can be opened: " << why;
    // A second init right after the display probe's terminate now and then fails on a busy
    // X server; GLFW says why, and a moment later it succeeds.
    static std::string glfwError;
    glfwSetErrorCallback([](int, const char* what) { glfwError = what ? what : "?"; });
    bool up = false;
    for (int tries = 0; tries < 5 && !(up = glfwInit()); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(up) << "glfwInit: " << glfwError;
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    window = glfwCreateWindow(kW, kH, "test", nullptr, nullptr);
    if (!window) {
      glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
      window = glfwCreateWindow(kW, kH, "test", nullptr, nullptr);
    }
    ASSERT_NE(window, nullptr);
    glfwMakeContextCurrent(window);
    renderer = std::make_unique<gl::GlRenderer>();
    std::string error;
    ASSERT_TRUE(renderer->Init(GameArt().atlas, GameArt().font, &error)) << error;
  }
  void TearDown() override {
    renderer.reset();
    if (window) glfwDestroyWindow(window);
    glfwTerminate();
  }
  // RGBA at (x, y) from the bottom-left, as GL counts.
  std::array<int, 4> Pixel(const std::vector<uint8_t>& img, int x, int y) {
    const size_t i = (size_t(kH - 1 - y) * kW + x) * 4;
    return {img[i], img[i + 1], img[i + 2], img[i + 3]};
  }
  void White(gl::DrawList& list, Rect r, Color c) {
    const AtlasRegion& w = *GameArt().atlas.Find("white");
    const Vec2 mid{(w.u0 + w.u1) / 2, (w.v0 + w.v1) / 2};
    list.AddRect(r, mid, mid, c);
  }
  static constexpr int kW = 320, kH = 180;
  GLFWwindow* window = nullptr;
  std::unique_ptr<gl::GlRenderer> renderer;
};

TEST_F(GlRendererTest, QuadsLandWhereTheyWereAskedWithTheirTintAndBlend) {
  gl::DrawList list;
  White(list, {0, 0, 160, 180}, {1, 0, 0, 1});
  White(list, {80, 0, 160, 90}, {0, 0, 1, 0.5f});  // half over the red, half over black
  renderer->Draw(list, kW, kH);
  // The opaque red unblended, the see-through blue blended: a call each.
  EXPECT_EQ(renderer->lastDrawCalls(), 2);
  const auto img = renderer->ReadPixels(kW, kH);
  EXPECT_EQ(Pixel(img, 40, 150), (std::array<int, 4>{255, 0, 0, 255}));
  const auto over = Pixel(img, 120, 40);
  EXPECT_NEAR(over[0], 128, 2);
  EXPECT_NEAR(over[2], 128, 2);
  const auto beside = Pixel(img, 200, 40);
  EXPECT_NEAR(beside[0], 0, 1);
  EXPECT_NEAR(beside[2], 128, 2);
  EXPECT_EQ(Pixel(img, 300, 150)[0] + Pixel(img, 300, 150)[2], 0);
}

TEST_F(GlRendererTest, TextCoversItsGlyphsOnly) {
  gl::DrawList list;
  gl::TextStyle style;
  style.size = 120;
  style.color = {1, 1, 1, 1};
  gl::AddText(list, GameArt().font, "I", {0, 0, kW, kH}, style);
  renderer->Draw(list, kW, kH);
  const auto img = renderer->ReadPixels(kW, kH);
  int lit = 0, soft = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int v = Pixel(img, x, y)[0];
      lit += v > 200;
      soft += v > 20 && v <= 200;
    }
  // A bold capital I, 120 px tall, is a solid bar with a thin antialiased rim.
  EXPECT_GT(lit, 1000);
  EXPECT_LT(lit, 6000);
  EXPECT_LT(soft, lit / 2);
  EXPECT_GT(Pixel(img, kW / 2, kH / 2)[0], 200);
  EXPECT_LT(Pixel(img, 10, 10)[0], 5);
}

TEST_F(GlRendererTest, MoreQuadsThanOneCallHoldsSplitIntoCalls) {
  gl::DrawList list;
  for (size_t i = 0; i < gl::GlRenderer::kQuadsPerCall + 10; ++i)
    White(list, {float(i % kW), 0, 1, 1}, {0, 1, 0, 1});
  renderer->Draw(list, kW, kH);
  EXPECT_EQ(renderer->lastDrawCalls(), 2);
  EXPECT_EQ(Pixel(renderer->ReadPixels(kW, kH), 5, 0)[1], 255);
}

// What the culler leaves out or cuts away changes no pixel beyond a colour byte's rounding
// (a cut quad's texture coordinates are worked out again at its new corners): menus that
// stack full-screen layers, levels whose floor lies under walls and sprites. A dark fade or
// dimmer mixed into what is under it leaves out its own colour's share on textured quads: at
// most 16 of 255.
TEST_F(GlRendererTest, WhatTheCullerLeavesOutLeavesThePictureAsItWas) {
  struct Case {
    const char* scene;
    int frames;
    int maxDiff;
  };
  for (const Case& c : {Case{"MainMenu", 60, 0}, Case{"Level80", 60, 1}, Case{"Level1", 18, 16},
                        Case{"Loader", 80, 16}, Case{"FinalStats", 60, 1}}) {
    auto game = test::MakeGameHost(1);
    HeadlessHost& host = *game;
    std::string error;
    ASSERT_TRUE(host.LoadContent(&error)) << error;
    ASSERT_TRUE(host.LoadScene(c.scene, &error)) << error;
    for (int i = 0; i < c.frames; ++i) host.RunFrame();
    gl::FrameBuilder builder(GameArt().atlas, GameArt().font);
    gl::DrawList list;
    builder.Build(host.world(), FindSdks(host.world()), kW, kH, {}, list);
    renderer->SetCulling(true);
    renderer->Draw(list, kW, kH);
    const auto culled = renderer->ReadPixels(kW, kH);
    const double screens = renderer->lastScreens();
    renderer->SetCulling(false);
    renderer->Draw(list, kW, kH);
    EXPECT_EQ(renderer->lastQuadsDrawn(), list.QuadCount());
    EXPECT_LT(screens, renderer->lastScreens() * 0.7) << c.scene;
    const auto all = renderer->ReadPixels(kW, kH);
    int worst = 0;  // colour only: nothing shows the framebuffer's alpha
    for (size_t i = 0; i < all.size(); ++i)
      if (i % 4 != 3) worst = std::max(worst, std::abs(all[i] - culled[i]));
    EXPECT_LE(worst, c.maxDiff) << c.scene << " after " << c.frames << " frames";
  }
}

}  // namespace
}  // namespace bs::windowtest
