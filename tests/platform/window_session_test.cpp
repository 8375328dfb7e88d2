// A window session driven frame by frame: what Escape does where.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <fstream>

#include "app/register_game.h"
#include "app/game_art.h"
#include "platform/host/window/window_host.h"
#include "platform/sdk/sdk_hub.h"
#include "window_test_support.h"
#include "support/scratch.h"

namespace bs::windowtest {
namespace {

void RegisterAll(Registry& r) {
  RegisterPlatformComponents(r);
  RegisterGameComponents(r);
}

class WindowSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = NoDisplayReason();
    if (!why.empty()) GTEST_SKIP() << "no window can be opened: " << why;
  }
  // A scripted session (fixed frames, no sound, memory store) on `scene`, in `s`. A session
  // that failed to open stops the test: its GLFW state is not there to drive.
  void Open(const std::string& scene, std::unique_ptr<WindowSession>& s) {
    s = nullptr;
    const std::string script = test::Scratch() + "/bankshot-session.json";
    {
      std::ofstream out(script);
      out << R"({"events": []})";
      ASSERT_TRUE(out.good()) << "cannot write " << script;
    }
    PlayOptions o;
    o.scene = scene;
    o.input = script;
    o.width = 320;
    o.height = 180;
    auto session =
        std::make_unique<WindowSession>(o, BANKSHOT_CONTENT_DIR, RegisterAll, bs::GameArtMakers());
    std::string error;
    ASSERT_TRUE(session->Open(&error, false)) << error;
    s = std::move(session);
  }
  static void Escape(WindowSession& s) {
    s.OnKey(GLFW_KEY_ESCAPE, GLFW_PRESS);
    s.Step(0);
  }
};

TEST_F(WindowSessionTest, EscapePausesALevelThenGoesBackToTheMainMenuThenQuits) {
  std::unique_ptr<WindowSession> s;
  ASSERT_NO_FATAL_FAILURE(Open("TestBank", s));
  s->RunFixed(0.1);
  s->Draw();
  // A call for each run of opaque or see-through quads, not one a quad.
  EXPECT_LE(s->lastDrawCalls(), 8);
  Escape(*s);
  EXPECT_EQ(s->world().ActiveScene().name, "TestBank");
  EXPECT_TRUE(s->world().Paused());
  Escape(*s);
  EXPECT_EQ(s->world().ActiveScene().name, "MainMenu");
  EXPECT_FALSE(s->Done());
  Escape(*s);
  EXPECT_TRUE(s->Done());
  EXPECT_TRUE(s->world().QuitRequested());
}

TEST_F(WindowSessionTest, EscapeInTheLoaderQuitsButNotWhileAnOverlayIsUp) {
  std::unique_ptr<WindowSession> s;
  ASSERT_NO_FATAL_FAILURE(Open("0", s));
  Escape(*s);
  EXPECT_TRUE(s->Done());

  // The loader asks for consent at once; its form closes through its own buttons only.
  ASSERT_NO_FATAL_FAILURE(Open("0", s));
  s->RunFixed(0.6);
  SdkHub* sdks = FindSdks(s->world());
  ASSERT_NE(sdks, nullptr);
  ASSERT_TRUE(sdks->consent().Overlay().visible);
  Escape(*s);
  EXPECT_FALSE(s->Done());
  EXPECT_EQ(s->world().ActiveScene().buildIndex, 0);
}

}  // namespace
}  // namespace bs::windowtest
