#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads_fixture.h"

namespace bs {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const char* kMenu = R"({"objects": [{"name": "Consent", "components": [{"type": "GDPRScript"}]}]})";

class ConsentTest : public ::testing::Test {
 protected:
  test::ScenesWorld sw;
  ConsentTest() { sw.AddScene(1, "MainMenu", kMenu); }
  ConsentSdk& Sdk() { return FindSdks(*sw.world)->consent(); }
  bool FormShown() { return Sdk().Overlay().visible; }
  void Choose(const std::string& choice) {
    std::string why;
    ASSERT_TRUE(FindSdks(*sw.world)->ApplyScriptAction("consent", choice, &why)) << why;
  }
};

TEST_F(ConsentTest, NotRequiredMeansOneUpdateAndNoForm) {
  sw.settings.Set("consent.geography", "other");
  sw.Sdks();
  sw.Load(1);
  sw.RunFor(2);
  EXPECT_FALSE(FormShown());
  EXPECT_EQ(Sdk().GetConsentStatus(), ConsentStatus::NotRequired);
  EXPECT_TRUE(sw.FieldOf("Consent", "GDPRScript", "_consentForm").is_null());
  EXPECT_TRUE(sw.LogTexts().empty());
}

TEST_F(ConsentTest, TheFormComesBackAfterEachDismissalUntilConsentIsObtained) {
  // The request's debug geography counts on this device, a listed test device.
  sw.settings.Set("consent.geography", "other");
  sw.settings.Set("consent.deviceId", "test-device");
  sw.Sdks();
  sw.Load(1);
  sw.RunFor(0.5);
  ASSERT_TRUE(FormShown());
  const int firstForm = Sdk().Overlay().formSerial;

  Choose("dismiss");
  EXPECT_FALSE(FormShown());
  sw.RunFor(0.5);
  ASSERT_TRUE(FormShown());
  EXPECT_NE(Sdk().Overlay().formSerial, firstForm);

  Choose("consent");
  sw.RunFor(1);
  EXPECT_FALSE(FormShown());
  EXPECT_EQ(Sdk().GetConsentStatus(), ConsentStatus::Obtained);
  EXPECT_TRUE(Sdk().Decision().consented);
  // The last load found consent obtained: its form is kept and not shown.
  EXPECT_TRUE(sw.FieldOf("Consent", "GDPRScript", "_consentForm").is_number());
  EXPECT_TRUE(sw.LogTexts().empty());

  // The scene again: the flow runs once more and ends without a form.
  sw.LoadInFrame(1);
  sw.RunFor(1);
  EXPECT_FALSE(FormShown());
}

TEST_F(ConsentTest, NoNetworkEndsTheFlowWithOneErrorLine) {
  sw.settings.Set("network", "none");
  sw.Sdks();
  sw.Load(1);
  sw.RunFor(2);
  EXPECT_FALSE(FormShown());
  EXPECT_THAT(sw.LogTexts(),
              ElementsAre(HasSubstr("E network error: the network is not reachable")));
}

TEST_F(ConsentTest, WithoutTheSdkTheFlowSaysSoOnce) {
  sw.Load(1);
  sw.RunFor(1);
  EXPECT_THAT(sw.LogTexts(), ElementsAre("E consent: no consent SDK in this game"));
}

// The scene holding the form may be left while the form is up: the answer must not reach
// the component that went with it.
TEST_F(ConsentTest, LeavingTheSceneWhileTheFormIsUpIsSafe) {
  sw.AddScene(2, "Other", R"({"objects": [{"name": "Other"}]})");
  sw.Sdks();
  sw.Load(1);
  sw.RunFor(0.5);
  ASSERT_TRUE(FormShown());
  sw.LoadInFrame(2);
  Choose("dismiss");
  sw.RunFor(1);
  EXPECT_FALSE(FormShown());
  EXPECT_TRUE(sw.LogTexts().empty());
}

}  // namespace
}  // namespace bs
