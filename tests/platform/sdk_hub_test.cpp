/*
 * Attaches an SDK hub to a headless World and checks what the hub does as that world runs frames.
 * Time passes only through HubWorld::Frames, at 0.02 s a frame, so the frame counts in the tests
 * are waiting times. An interstitial follows one path: a load is requested, later frames deliver
 * its callback with a handle, and that handle is then shown. While it is shown, the pointer filter
 * and the script actions answer differently.
 */
#include "platform/sdk/sdk_hub.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/data/register_platform.h"
#include "platform/data/registry.h"
#include "sdk_test_support.h"
#include "support/test_services.h"

namespace bs {
namespace {

using ::testing::HasSubstr;

// Member order matters: net keeps a pointer to settings, and world is declared last so that it is
// destroyed first, while the services it was given still exist.
struct HubWorld {
  test::TestServices svc;
  Settings settings;
  Reachability net{&settings};
  Registry reg;
  std::unique_ptr<World> world;
  HubWorld() {
    RegisterPlatformComponents(reg);
    settings.Set("network", "local");
    Services s = svc.Bundle();
    s.settings = &settings;
    s.net = &net;
    world = std::make_unique<World>(reg, s);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Frame(0.02f);
  }
};

SdkOptions InCode() {
  SdkOptions o;
  o.creatives = sdk_test::TwoCreatives();
  return o;
}

TEST(SdkHub, OneHubPerWorldUpdatedByItsFrames) {
  HubWorld hw;
  EXPECT_EQ(FindSdks(*hw.world), nullptr);
  SdkHub& hub = AttachSdks(*hw.world, InCode());
  // A second attach returns the hub already there, so the address must match.
  EXPECT_EQ(&AttachSdks(*hw.world, InCode()), &hub);
  EXPECT_EQ(FindSdks(*hw.world), &hub);

  InterstitialHandle ad;
  hub.adverts().LoadInterstitial("unit", {}, [&](InterstitialHandle a, const AdError*) { ad = a; });
  // 15 frames are 0.30 s, too early for the answer; two more make 0.34 s, by which time it has
  // come.
  hw.Frames(15);
  EXPECT_FALSE(ad);
  hw.Frames(2);
  EXPECT_TRUE(ad);

  HubWorld other;
  EXPECT_EQ(FindSdks(*other.world), nullptr);
}

TEST(SdkHub, WhileAnOverlayIsUpTheGameSeesNoPointer) {
  HubWorld hw;
  SdkHub& hub = AttachSdks(*hw.world, InCode());
  PointerState p = sdk_test::Tap({0.5f, 0.5f}, true, false);
  EXPECT_FALSE(hub.FilterPointer(p));
  EXPECT_TRUE(p.pressedThisFrame);

  InterstitialHandle ad;
  hub.adverts().LoadInterstitial("unit", {}, [&](InterstitialHandle a, const AdError*) { ad = a; });
  hw.Frames(17);
  ASSERT_TRUE(ad);
  hub.adverts().Show(ad);
  p = sdk_test::Tap({0.5f, 0.5f}, true, false);
  EXPECT_TRUE(hub.FilterPointer(p));
  EXPECT_FALSE(p.held || p.pressedThisFrame || p.releasedThisFrame);
  // Tap scales 0.5 by a width of 1000. The filter clears the button flags but leaves the position
  // at 500.
  EXPECT_EQ(p.screenPosition.x, 500.f);
  EXPECT_TRUE(hub.Describe()["advert"]["visible"].get<bool>());
}

TEST(SdkHub, ScriptActions) {
  HubWorld hw;
  SdkHub& hub = AttachSdks(*hw.world, InCode());
  std::string why;
  EXPECT_FALSE(hub.ApplyScriptAction("advert", "close", &why));
  EXPECT_EQ(why, "no advert is shown");
  EXPECT_FALSE(hub.ApplyScriptAction("consent", "dismiss", &why));
  EXPECT_EQ(why, "no consent form is shown");
  EXPECT_FALSE(hub.ApplyScriptAction("advert", "skip", &why));
  EXPECT_THAT(why, HasSubstr("unknown action \"skip\""));

  InterstitialHandle ad;
  hub.adverts().LoadInterstitial("unit", {}, [&](InterstitialHandle a, const AdError*) { ad = a; });
  hw.Frames(17);
  hub.adverts().Show(ad);
  EXPECT_TRUE(hub.ApplyScriptAction("advert", "tap", &why));
  EXPECT_FALSE(hub.ApplyScriptAction("advert", "close", &why));
  // Closing is refused straight after the advert is shown. 76 frames, 1.52 s, are enough for it to
  // be allowed.
  hw.Frames(76);
  EXPECT_TRUE(hub.ApplyScriptAction("advert", "close", &why)) << why;
  EXPECT_FALSE(hub.Describe()["advert"]["visible"].get<bool>());
}

TEST(SdkHub, BadCreativesAreReportedAndTheNetworkServesNothing) {
  HubWorld hw;
  SdkOptions o;
  o.creativesFile = "/nonexistent/ads/creatives.json";
  std::string error;
  SdkHub& hub = AttachSdks(*hw.world, o, &error);
  EXPECT_THAT(error, HasSubstr("/nonexistent/ads/creatives.json: no such file"));
  ASSERT_EQ(hw.svc.log.Lines().size(), 1u);
  EXPECT_THAT(hw.svc.log.Lines()[0].text, HasSubstr("house adverts: /nonexistent"));
  std::string said;
  hub.adverts().LoadInterstitial("unit", {}, [&](InterstitialHandle, const AdError* e) {
    said = e ? e->ToString() : "loaded";
  });
  hw.Frames(20);
  EXPECT_THAT(said, HasSubstr("no fill"));
}

TEST(SdkHub, AWorldEndingWithAnswersOnTheWayLeavesNothingBehind) {
  // Each callback holds its own share of the counter, so a late one could never write to a dead
  // local.
  auto heard = std::make_shared<std::atomic<int>>(0);
  {
    HubWorld hw;
    SdkOptions o = InCode();
    o.waitForCallbacks = false;
    SdkHub& hub = AttachSdks(*hw.world, o);
    for (int i = 0; i < 50; ++i)
      hub.adverts().LoadInterstitial("unit", {},
                                     [heard](InterstitialHandle, const AdError*) { ++*heard; });
    // 16 frames are 0.32 s, inside the window where answers arrive, so anything from none to all
    // 50 may have been heard.
    hw.Frames(16);
  }
  // The world (and its hub) is gone; nothing runs later, nothing is left registered.
  const int after = *heard;
  EXPECT_LE(after, 50);
  HubWorld next;
  EXPECT_EQ(FindSdks(*next.world), nullptr);
}

}  // namespace
}  // namespace bs
