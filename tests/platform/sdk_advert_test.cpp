/*
 * Drives an interstitial advert SDK by hand through loading, showing, tapping, closing and
 * failing, then checks the reader of its creatives. The fixture turns each callback into a line in
 * heard, so a test reads as an expected sequence of lines. Callbacks arrive while rig.Advance
 * moves the clock, calls Update and flushes the worker, so each check of heard follows an Advance.
 * The SDK shares the rig's settings, network and screen slot, through which the tests provoke
 * failures. The last two tests need no fixture and call the parser and loader directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "art/atlas.h"
#include "platform/render/png.h"
#include "sdk_test_support.h"

namespace bs {
namespace {

using sdk_test::Heard;
using sdk_test::SdkRig;
using sdk_test::Tap;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class AdvertSdkTest : public ::testing::Test {
 protected:
  // Declared before sdk, whose initialiser uses the rig's worker, screen, settings and network;
  // members are destroyed in reverse, so sdk goes while those still exist.
  SdkRig rig;
  AdvertSdk sdk{rig.worker, rig.screen, &rig.settings, &rig.net, sdk_test::TwoCreatives()};
  Heard heard;
  InterstitialHandle ad;

  // Only asks for an advert: the callback runs on the worker thread during a later Advance, which
  // must come before ad is read. A failed load leaves ad as it was, so a test that expects none
  // has to reset it first.
  void Load(const std::string& unit = "unit-1") {
    AdRequest request = AdvertSdk::CreateRequest();
    request.AddKeyword("game");
    sdk.LoadInterstitial(unit, request, [this](InterstitialHandle a, const AdError* e) {
      if (a && !e) ad = a;
      heard.Add(e ? "failed: " + e->ToString() : "loaded");
    });
  }
  // The handlers are attached after Show and still hear the opening, or its failure, because those
  // events are delivered by the next Advance.
  void ShowWithHandlers() {
    sdk.Show(ad);
    InterstitialEvents ev;
    ev.onFullScreenContentOpened = [this] { heard.Add("opened"); };
    ev.onImpressionRecorded = [this] { heard.Add("impression"); };
    ev.onClicked = [this] { heard.Add("clicked"); };
    ev.onFullScreenContentClosed = [this] { heard.Add("closed"); };
    ev.onFullScreenContentFailed = [this](const AdError& e) {
      heard.Add("failed open: " + e.message);
    };
    sdk.AddEventHandlers(ad, ev);
  }
};

TEST_F(AdvertSdkTest, LoadIsAnsweredAfterTheLatencyOnTheWorkerThread) {
  Load();
  // Advance moves in 0.02 s steps: 14 of them reach 0.28 s with no answer yet, and two more reach
  // 0.32 s, by which time it has come.
  rig.Advance(sdk, 0.28);
  EXPECT_TRUE(heard.Lines().empty());
  rig.Advance(sdk, 0.04);
  ASSERT_THAT(heard.Lines(), ElementsAre("loaded"));
  EXPECT_NE(heard.threads[0], std::this_thread::get_id());
  ASSERT_TRUE(ad);
  EXPECT_TRUE(sdk.CanShowAd(ad));
  const ResponseInfo* info = sdk.GetResponseInfo(ad);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->creativeId, "first");
  EXPECT_THAT(info->ToString(), HasSubstr("keywords [game]"));
}

TEST_F(AdvertSdkTest, LoadFailures) {
  struct Case {
    const char* what;
    const char* unit;
    const char* setting;
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"no fill", "unit-1", "adverts.noFill", "true", "no fill: "},
      {"offline", "unit-1", "network", "none", "network error: the network is not reachable"},
      {"no unit", "", "adverts.noFill", "false", "invalid request: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.settings.Set("network", "local");
    rig.settings.Set(c.setting, c.value);
    heard.lines.clear();
    ad.reset();
    Load(c.unit);
    rig.Advance(sdk, 0.4);
    ASSERT_EQ(heard.Lines().size(), 1u);
    EXPECT_THAT(heard.Lines()[0], HasSubstr(c.expected));
    EXPECT_FALSE(ad);
    // Undoes the case's setting so that the next one fails for its own reason alone. The
    // std::string makes == compare the text; two plain char pointers would be compared by address.
    rig.settings.Set(c.setting, c.setting == std::string("network") ? "local" : "false");
  }
}

// The noFill setting is not touched here: an empty list by itself must give the same answer.
TEST_F(AdvertSdkTest, EmptyCreativeListServesNothing) {
  AdvertSdk empty{rig.worker, rig.screen, &rig.settings, &rig.net, {}};
  std::string said;
  empty.LoadInterstitial("unit", {}, [&](InterstitialHandle, const AdError* e) {
    said = e ? e->ToString() : "loaded";
  });
  rig.Advance(empty, 0.4);
  EXPECT_THAT(said, HasSubstr("no fill"));
}

TEST_F(AdvertSdkTest, ShownAdvertOpensClicksAndClosesOnlyOnceTheCloseButtonIsThere) {
  Load();
  rig.Advance(sdk, 0.4);
  ShowWithHandlers();
  EXPECT_FALSE(sdk.CanShowAd(ad));
  AdvertOverlay o = sdk.Overlay();
  ASSERT_TRUE(o.visible);
  EXPECT_EQ(o.creative.id, "first");
  EXPECT_FALSE(o.closeAvailable);
  rig.Advance(sdk, 0.02);
  EXPECT_THAT(heard.Lines(), ElementsAre("loaded", "opened", "impression"));

  // A tap on the creative clicks it; until the close button is there, its corner is creative.
  EXPECT_TRUE(sdk.HandlePointer(Tap({0.5f, 0.5f}, true, false)));
  // This release completes the press before it and makes one click; the press and release in the
  // corner, given in a single call, make the second, hence two "clicked" lines below.
  EXPECT_TRUE(sdk.HandlePointer(Tap({0.5f, 0.5f}, false, true)));
  const Vec2 closeAt{o.closeRect.x + o.closeRect.w / 2, o.closeRect.y + o.closeRect.h / 2};
  sdk.HandlePointer(Tap(closeAt, true, true));
  std::string why;
  EXPECT_FALSE(sdk.TapClose(&why));
  EXPECT_EQ(why, "the close button is not there yet");
  rig.Advance(sdk, 0.02);
  EXPECT_THAT(heard.Lines(), ElementsAre("loaded", "opened", "impression", "clicked", "clicked"));
  EXPECT_TRUE(sdk.Overlay().visible);

  // With the two 0.02 s steps above, this makes 1.54 s since Show, enough for the close button to
  // appear.
  rig.Advance(sdk, 1.5);
  EXPECT_TRUE(sdk.Overlay().closeAvailable);
  // Pressed on the creative, released on the close button: not a tap on either.
  sdk.HandlePointer(Tap({0.5f, 0.5f}, true, false));
  sdk.HandlePointer(Tap(closeAt, false, true));
  EXPECT_TRUE(sdk.Overlay().visible);
  sdk.HandlePointer(Tap(closeAt, true, true));
  EXPECT_FALSE(sdk.Overlay().visible);
  EXPECT_FALSE(sdk.HandlePointer(Tap(closeAt, true, true)));
  rig.Advance(sdk, 0.02);
  EXPECT_THAT(heard.Lines(),
              ElementsAre("loaded", "opened", "impression", "clicked", "clicked", "closed"));
  EXPECT_FALSE(sdk.CanShowAd(ad));
  EXPECT_EQ(rig.screen.Holder(), "");
}

// The creative's own button ("Keep playing") is a way out, as the X is, once there is one.
TEST_F(AdvertSdkTest, TheCreativesButtonClosesTheAdvertOnceItMayClose) {
  Load();
  rig.Advance(sdk, 0.4);
  ShowWithHandlers();
  rig.Advance(sdk, 0.02);
  const AdvertOverlay o = sdk.Overlay();
  ASSERT_EQ(o.creative.actionText, "Keep playing");
  const Vec2 action{o.actionRect.x + o.actionRect.w / 2, o.actionRect.y + o.actionRect.h / 2};
  // If the button's centre lay inside the X, the close below would prove nothing about the button.
  ASSERT_FALSE(o.closeRect.Contains(action));
  sdk.HandlePointer(Tap(action, true, true));
  rig.Advance(sdk, 0.02);
  EXPECT_TRUE(sdk.Overlay().visible) << "before the X shows, the button is the creative's";
  rig.Advance(sdk, 1.5);
  ASSERT_TRUE(sdk.Overlay().closeAvailable);
  sdk.HandlePointer(Tap(action, true, true));
  EXPECT_FALSE(sdk.Overlay().visible);
  rig.Advance(sdk, 0.02);
  EXPECT_THAT(heard.Lines(), ElementsAre("loaded", "opened", "impression", "clicked", "closed"));
}

TEST_F(AdvertSdkTest, ShowFailsWhenConfiguredOrWhenTheScreenIsTaken) {
  Load();
  rig.Advance(sdk, 0.4);
  ASSERT_TRUE(rig.screen.Claim("consent form"));
  ShowWithHandlers();
  rig.Advance(sdk, 0.02);
  EXPECT_THAT(heard.Lines(), ElementsAre("loaded",
                                         "failed open: another full-screen content is showing "
                                         "(consent form)"));
  EXPECT_FALSE(sdk.Overlay().visible);
  EXPECT_FALSE(sdk.CanShowAd(ad));
  // Frees the slot so that the second half can fail only through the failToOpen setting, not
  // through a taken screen.
  rig.screen.Release("consent form");

  heard.lines.clear();
  rig.settings.Set("adverts.failToOpen", "true");
  Load();
  rig.Advance(sdk, 0.4);
  ShowWithHandlers();
  rig.Advance(sdk, 0.02);
  EXPECT_THAT(heard.Lines(),
              ElementsAre("loaded", "failed open: the full-screen content could not open"));
  EXPECT_EQ(rig.screen.Holder(), "");
}

TEST_F(AdvertSdkTest, DestroyHidesTheAdvertAndSilencesItsEvents) {
  Load();
  rig.Advance(sdk, 0.4);
  ShowWithHandlers();
  // Destroyed before any Advance, so "opened" and "impression" have not been delivered yet and
  // must be dropped; no "closed" is reported either.
  sdk.Destroy(ad);
  rig.Advance(sdk, 0.1);
  EXPECT_THAT(heard.Lines(), ElementsAre("loaded"));
  EXPECT_FALSE(sdk.Overlay().visible);
  EXPECT_EQ(rig.screen.Holder(), "");
  EXPECT_FALSE(sdk.CanShowAd(ad));
}

TEST_F(AdvertSdkTest, EachLoadIsANewAdvertTakingTheCreativesInTurn) {
  std::vector<InterstitialHandle> ads;
  // Two creatives and three loads: first, second, then round to first again. Load overwrites ad,
  // so the vector keeps each handle for the comparison.
  for (int i = 0; i < 3; ++i) {
    Load();
    rig.Advance(sdk, 0.4);
    ads.push_back(ad);
  }
  EXPECT_NE(ads[0], ads[1]);
  EXPECT_NE(ads[0]->serial(), ads[1]->serial());
  EXPECT_EQ(sdk.GetResponseInfo(ads[1])->creativeId, "second");
  EXPECT_EQ(sdk.GetResponseInfo(ads[2])->creativeId, "first");
}

TEST(AdvertCreatives, ParseErrorsNameTheFileTheCreativeAndTheField) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Matched as substrings. Indexes count from zero, and a repeated id is blamed on its second use,
  // creatives[1]. An accent of three numbers is still refused when one of them is 2. For the
  // cut-off text just the file name is checked.
  const Case cases[] = {
      {"[1]", "ads.json: expected {\"creatives\": [...]}"},
      {"{\"creatives\": [{\"id\": \"a\"}]}", "ads.json: creatives[0]: a creative needs"},
      {"{\"creatives\": [{\"id\": \"a\", \"title\": 3}]}",
       "ads.json: creatives[0], \"title\": expected a string"},
      {"{\"creatives\": [{\"id\": \"a\", \"title\": \"A\", \"accent\": [2, 0, 0]}]}",
       "ads.json: creatives[0], \"accent\": expected [r, g, b]"},
      {"{\"creatives\": [{\"id\": \"a\", \"title\": \"A\", \"image\": \"x.png\"}]}",
       "ads.json: creatives[0], \"image\": unknown key"},
      {"{\"creatives\": [{\"id\": \"a\", \"title\": \"A\"}, {\"id\": \"a\", \"title\": \"B\"}]}",
       "ads.json: creatives[1], \"id\": \"a\" is used twice"},
      {"{\"creatives\": [", "ads.json: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts filled, so the size check below shows that a failed parse neither clears the caller's
    // list nor adds to it.
    std::vector<AdCreative> out = sdk_test::TwoCreatives();
    std::string error;
    EXPECT_FALSE(ParseCreatives(c.text, "ads.json", &out, &error));
    EXPECT_THAT(error, HasSubstr(c.expected));
    EXPECT_EQ(out.size(), 2u);  // left as it was
  }
}

TEST(AdvertCreatives, TheGamesOwnCreativesLoadAndNameAtlasSprites) {
  std::vector<AdCreative> out;
  std::string error;
  ASSERT_TRUE(
      LoadCreatives(std::string(BANKSHOT_CONTENT_DIR) + "/ads/creatives.json", &out, &error))
      << error;
  ASSERT_FALSE(out.empty());
  const Atlas atlas = art::BuildGameAtlas();
  // Creatives refer to sprites by name, so this catches a name the atlas lacks and prints the
  // creative's id.
  for (const AdCreative& c : out) EXPECT_NE(atlas.Find(c.sprite), nullptr) << c.id;
  EXPECT_FALSE(LoadCreatives("/nonexistent/creatives.json", &out, &error));
  EXPECT_THAT(error, HasSubstr("/nonexistent/creatives.json: no such file"));
}

}  // namespace
}  // namespace bs
