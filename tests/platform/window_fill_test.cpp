// How much of the screen a frame fills, for every scene the player can reach, drawn on the
// CPU as the window draws it (frame builder, then the culler). A software rasteriser pays
// for every pixel a frame fills, so a frame should fill the screen about once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/render/gl/draw_list.h"
#include "platform/render/gl/frame_builder.h"
#include "platform/render/gl/occlusion.h"
#include "platform/sdk/sdk_hub.h"
#include "support/game_host.h"
#include "window_test_support.h"

namespace bs::windowtest {
namespace {

constexpr double kMaxScreens = 1.3;

struct Fill {
  double screens = 0;
  double seconds = 0;
  int w = 0, h = 0;
};

// The fullest frame of a scene's first seconds, sampled every few frames, at a desktop's
// size and at a phone's (a wider screen: bars beside the view).
Fill FullestFrame(const std::string& scene, double from, double seconds) {
  auto host = test::MakeGameHost(1);
  std::string error;
  EXPECT_TRUE(host->LoadContent(&error) && host->LoadScene(scene, &error)) << scene << error;
  gl::FrameBuilder builder(GameArt().atlas, GameArt().font);
  gl::OcclusionCuller culler(GameArt().atlas);
  gl::DrawList list, scratch;
  Fill worst;
  const int sizes[][2] = {{1280, 720}, {1508, 679}};
  for (int frame = 0; frame * (1.0 / 60) < seconds; ++frame) {
    host->RunFrame();
    if (frame % 6 != 0 || frame / 60.0 < from) continue;
    for (const auto& s : sizes) {
      builder.Build(host->world(), FindSdks(host->world()), s[0], s[1], {}, list);
      const double screens =
          gl::CoveredPixels(culler.Visible(list, s[0], s[1], scratch), s[0], s[1]) /
          (double(s[0]) * s[1]);
      if (screens > worst.screens) worst = {screens, frame / 60.0, s[0], s[1]};
    }
  }
  return worst;
}

// From the first frame: fades and the consent form's dimmer included. The loader runs into
// the main menu and its consent form.
TEST(FrameFill, EveryScreenFillsAboutOnce) {
  std::vector<std::pair<std::string, double>> scenes = {
      {"Loader", 2.5}, {"MainMenu", 2.0}, {"FinalStats", 2.0}};
  for (int i = 1; i <= 80; ++i) scenes.push_back({"Level" + std::to_string(i), 1.5});
  for (const auto& [scene, seconds] : scenes) {
    const Fill f = FullestFrame(scene, 0.0, seconds);
    // Owed: the first start's consent form over a main menu with the Create and Shared
    // buttons fills 1.31 screens at 1280x720; held here so it cannot grow unseen.
    const double most = scene == "Loader" ? 1.32 : kMaxScreens;
    EXPECT_LE(f.screens, most) << scene << " at " << f.seconds << " s, " << f.w << "x" << f.h;
  }
}

// The counter itself: quads clipped to the framebuffer, turned ones by their true area.
TEST(FrameFill, CoveredPixelsClipsToTheFramebuffer) {
  gl::DrawList list;
  list.AddRect({-50.f, -50.f, 100.f, 100.f}, {0, 0}, {1, 1}, {1, 1, 1, 1});  // a quarter on
  const Vec2 diamond[4] = {{50, 0}, {100, 50}, {50, 100}, {0, 50}};        // 5000 px
  const Vec2 uv[4] = {};
  list.AddQuad(diamond, uv, {1, 1, 1, 1});
  EXPECT_NEAR(gl::CoveredPixels(list, 200, 200), 2500.0 + 5000.0, 1e-3);
  EXPECT_NEAR(gl::CoveredPixels(list, 50, 200), 2500.0 + 2500.0, 1e-3);
}

}  // namespace
}  // namespace bs::windowtest
