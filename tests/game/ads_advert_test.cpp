#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ads/ad_manager.h"
#include "ads_fixture.h"

namespace bs {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const char* kHost = R"({"objects": [
  {"name": "Host", "tag": "Persistent",
   "components": [{"type": "PersistentObject"}, {"type": "AdManager"}]}]})";

class AdvertTest : public ::testing::Test {
 protected:
  test::ScenesWorld sw;
  AdvertTest() { sw.AddScene(0, "Loader", kHost); }

  void Start() {
    sw.Sdks();
    sw.Load(0);
  }
  AdManager& Manager() { return *sw.world->FindWithTag("Persistent")->GetComponent<AdManager>(); }
  Json HeldAd() { return sw.FieldOf("Host", "AdManager", "interstitialAd"); }
  SdkHub& Hub() { return *FindSdks(*sw.world); }
  // Until the close button is there, then a tap on it.
  void CloseAdvert() {
    sw.RunFor(1.6);
    std::string why;
    ASSERT_TRUE(Hub().ApplyScriptAction("advert", "close", &why)) << why;
    sw.Frames(2);
  }
};

TEST_F(AdvertTest, LossBeforeTheFirstAdvertHasLoadedShowsNothing) {
  Start();
  sw.Frames(1);
  Manager().ShowAd();
  EXPECT_THAT(sw.LogTexts(),
              ElementsAre("I Loading the interstitial ad.", "E Interstitial ad is not ready yet."));
  EXPECT_FALSE(Manager().showingAd);
  EXPECT_FALSE(Hub().adverts().Overlay().visible);
}

TEST_F(AdvertTest, AShownAdvertIsReplacedByAFreshLoadOnceClosed) {
  Start();
  sw.RunFor(0.4);
  ASSERT_EQ(sw.LogTexts().size(), 2u);
  EXPECT_THAT(sw.LogTexts()[1], StartsWith("I Interstitial ad loaded with response : house "));
  const Json first = HeldAd();
  ASSERT_TRUE(first.is_number());

  Manager().ShowAd();
  EXPECT_TRUE(Manager().showingAd);
  EXPECT_TRUE(Hub().adverts().Overlay().visible);
  sw.Frames(2);
  std::string why;
  ASSERT_TRUE(Hub().ApplyScriptAction("advert", "tap", &why)) << why;
  CloseAdvert();
  EXPECT_FALSE(Manager().showingAd);
  EXPECT_FALSE(Hub().adverts().Overlay().visible);
  EXPECT_TRUE(HeldAd().is_null());
  EXPECT_THAT(
      sw.LogTexts(),
      ElementsAre("I Loading the interstitial ad.", StartsWith("I Interstitial ad loaded"),
                  "I Showing interstitial ad.", "I Interstitial ad full screen content opened.",
                  "I Interstitial ad recorded an impression.", "I Interstitial ad was clicked.",
                  "I Interstitial ad full screen content closed.",
                  "I Loading the interstitial ad."));

  // Two losses in a row: the second advert is another one.
  sw.RunFor(0.4);
  ASSERT_TRUE(HeldAd().is_number());
  EXPECT_NE(HeldAd(), first);
  Manager().ShowAd();
  CloseAdvert();
  EXPECT_EQ(sw.CountLog("I Showing interstitial ad."), 2);
  EXPECT_EQ(sw.CountLog("I Interstitial ad full screen content closed."), 2);
  EXPECT_EQ(sw.CountLog("I Loading the interstitial ad."), 3);
}

TEST_F(AdvertTest, AFailedFirstLoadMeansNoAdvertsForTheRun) {
  sw.settings.Set("adverts.noFill", "true");
  Start();
  sw.RunFor(0.4);
  sw.settings.Set("adverts.noFill", "false");
  sw.RunFor(5);
  Manager().ShowAd();
  Manager().ShowAd();
  EXPECT_THAT(
      sw.LogTexts(),
      ElementsAre("I Loading the interstitial ad.",
                  "E interstitial ad failed to load an ad with error : no fill: no advert "
                  "to serve for unit \"unit-test\"",
                  "E Interstitial ad is not ready yet.", "E Interstitial ad is not ready yet."));
  EXPECT_EQ(Hub().adverts().PendingLoads(), 0u);
}

TEST_F(AdvertTest, AnAdvertThatFailsToOpenIsDroppedAndAnotherLoaded) {
  Start();
  sw.RunFor(0.4);
  sw.settings.Set("adverts.failToOpen", "true");
  sw.Frames(1);
  Manager().ShowAd();
  EXPECT_TRUE(Manager().showingAd);
  sw.Frames(2);
  EXPECT_FALSE(Manager().showingAd);
  EXPECT_TRUE(HeldAd().is_null());
  const auto log = sw.LogTexts();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[3],
            "E Interstitial ad failed to open full screen content with error : internal error: "
            "the full-screen content could not open");
  EXPECT_EQ(log[4], "I Loading the interstitial ad.");
}

TEST_F(AdvertTest, MissingSettingsOrSdkAreLoggedAsLoadErrors) {
  struct Case {
    const char* what;
    bool attach;
    const char* expected;
  };
  const Case cases[] = {
      {"no unit identifier", true, "invalid request: the advert unit identifier is empty"},
      {"no SDK", false, "internal error: no advert SDK in this game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScenesWorld fresh;
    fresh.settings.Set("adUnitId", "");
    fresh.AddScene(0, "Loader", kHost);
    if (c.attach) fresh.Sdks();
    fresh.Load(0);
    fresh.RunFor(0.4);
    auto* m = fresh.world->FindWithTag("Persistent")->GetComponent<AdManager>();
    m->ShowAd();
    EXPECT_THAT(fresh.LogTexts(),
                ElementsAre("I Loading the interstitial ad.",
                            std::string("E interstitial ad failed to load an ad with error : ") +
                                c.expected,
                            "E Interstitial ad is not ready yet."));
  }
}

// The SDK answers on its own thread. Its answers must reach the manager's fields only on the
// main loop, in the manager's frame hook.
TEST_F(AdvertTest, AnswersFromTheSdkThreadWaitForTheMainLoop) {
  sw.Sdks(true, false);
  sw.Load(0);
  sw.RunFor(0.3);
  // The load is answered at the end of this frame; let the worker deliver it for certain.
  sw.Frames(1);
  Hub().worker().Flush();
  EXPECT_TRUE(HeldAd().is_null());
  EXPECT_EQ(sw.CountLog("I Interstitial ad loaded"), 0);
  sw.Frames(1);
  EXPECT_TRUE(HeldAd().is_number());
  EXPECT_EQ(sw.CountLog("I Interstitial ad loaded"), 1);
}

// Many shows and closes with the worker free-running while the main loop reads the fields
// every frame. Under ThreadSanitizer this is the race check; without it, a lost or doubled
// answer shows in the counts.
TEST_F(AdvertTest, ManyAdvertCyclesWithAFreeRunningSdkThread) {
  sw.settings.Set("adverts.latency", "0");
  sw.settings.Set("adverts.closeDelay", "0");
  sw.Sdks(true, false);
  sw.Load(0);
  const std::thread::id main = std::this_thread::get_id();
  std::atomic<int> offMain{0};
  int shown = 0, probes = 0;
  // The worker is not waited for: a frame that finds nothing to do gives it a moment.
  for (int frame = 0; frame < 200000 && (shown < 100 || Manager().showingAd); ++frame) {
    sw.Frames(1);
    AdManager& m = Manager();
    if (!m.showingAd && HeldAd().is_number() && shown < 100) {
      m.ShowAd();
      ++shown;
    } else if (!m.showingAd || !Hub().ApplyScriptAction("advert", "close", nullptr)) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    // Handlers run on the worker; check where the SDK delivers, once in a while.
    if (frame % 50 == 0) {
      ++probes;
      Hub().worker().Post([&] { offMain += std::this_thread::get_id() != main ? 1 : 0; });
    }
  }
  Hub().worker().Flush();
  EXPECT_EQ(shown, 100);
  EXPECT_EQ(offMain.load(), probes);
  sw.Frames(3);
  EXPECT_EQ(sw.CountLog("I Showing interstitial ad."), 100);
  EXPECT_EQ(sw.CountLog("I Interstitial ad full screen content closed."), 100);
  EXPECT_EQ(sw.CountLog("I Interstitial ad full screen content opened."), 100);
  EXPECT_EQ(sw.CountLog("E "), 0);
}

}  // namespace
}  // namespace bs
