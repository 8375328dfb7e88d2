/*
 * Walks the consent SDK through updating its information, loading a form, showing it and recording
 * the choice. ConsentRun wraps each asynchronous step: it starts the call, advances the rig until
 * the callback should have come, and keeps the error and form for the test. A form can be loaded
 * only after an update has succeeded, and each form can be shown once. Decisions live in memory or
 * in a file of a temporary directory, which tests inspect directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sdk_test_support.h"
#include "storage_test_support.h"

namespace bs {
namespace {

using sdk_test::SdkRig;
using sdk_test::Tap;
using ::testing::HasSubstr;

// Holds references to the rig and SDK, and its callbacks capture this, so it must not outlive the
// SDK nor go away while a callback is pending.
struct ConsentRun {
  ConsentRun(SdkRig& r, ConsentSdk& s) : rig(r), sdk(s) {}
  SdkRig& rig;
  ConsentSdk& sdk;
  std::string error;  // of the last callback, "" for none
  ConsentFormHandle form;
  int dismissals = 0;

  ConsentRequestParameters Request(DebugGeography g, const std::string& testDevice,
                                   bool underAge = false) {
    ConsentRequestParameters p;
    p.tagForUnderAgeOfConsent = underAge;
    p.consentDebugSettings.debugGeography = g;
    // Only the device listed here is a test device; on others the debug geography has no effect.
    p.consentDebugSettings.testDeviceHashedIds = {testDevice};
    return p;
  }
  void Update(const ConsentRequestParameters& p) {
    // Marks that no callback has come yet. A test expecting success would then fail, since silence
    // does not look like an empty error.
    error = "?";
    sdk.RequestConsentInfoUpdate(p, [this](const FormError* e) { error = e ? e->ToString() : ""; });
    rig.Advance(sdk, 0.3);
  }
  void LoadForm() {
    error = "?";
    form.reset();
    sdk.LoadForm([this](ConsentFormHandle f, const FormError* e) {
      form = f;
      error = e ? e->ToString() : "";
    });
    rig.Advance(sdk, 0.3);
  }
  void Show() {
    error = "?";
    sdk.ShowForm(form, [this](const FormError* e) {
      ++dismissals;
      error = e ? e->ToString() : "";
    });
    // The callback comes when the form is dismissed or cannot be shown, so after a successful Show
    // the error is still "?" and dismissals unchanged.
    rig.Advance(sdk, 0.02);
  }
};

class ConsentSdkTest : public ::testing::Test {
 protected:
  SdkRig rig;
  storage_test::TempDir dir;
  std::unique_ptr<ConsentSdk> sdk;
  std::unique_ptr<ConsentRun> run;

  void Make(bool onFile) {
    // The old run refers to the old SDK and goes first. The new SDK is fully built before the
    // assignment destroys the old one.
    run.reset();
    sdk = std::make_unique<ConsentSdk>(rig.worker, rig.screen, &rig.settings, &rig.net, &rig.log,
                                       onFile ? dir.File("consent.json") : "");
    run = std::make_unique<ConsentRun>(rig, *sdk);
  }
};

TEST_F(ConsentSdkTest, GeographyDecidesWhetherConsentIsRequired) {
  struct Case {
    const char* what;
    const char* geography;  // the user's real one
    const char* deviceId;   // this device
    DebugGeography debug;
    bool underAge;
    ConsentStatus expected;
  };
  // Debug geography replaces the real one only if the device id matches the request's "dev-1".
  // With "dev-2" the user stays at "other" and no consent is required. Being under age overrides
  // even a real EEA location.
  const Case cases[] = {
      {"real EEA", "EEA", "", DebugGeography::Disabled, false, ConsentStatus::Required},
      {"real elsewhere", "other", "", DebugGeography::EEA, false, ConsentStatus::NotRequired},
      {"debug EEA on a test device", "other", "dev-1", DebugGeography::EEA, false,
       ConsentStatus::Required},
      {"debug not EEA on a test device", "EEA", "dev-1", DebugGeography::NotEEA, false,
       ConsentStatus::NotRequired},
      {"debug ignored on another device", "other", "dev-2", DebugGeography::EEA, false,
       ConsentStatus::NotRequired},
      {"under age", "EEA", "", DebugGeography::Disabled, true, ConsentStatus::NotRequired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.settings.Set("consent.geography", c.geography);
    rig.settings.Set("consent.deviceId", c.deviceId);
    // A new SDK for each row, so the status starts at Unknown and no earlier answer carries over.
    Make(false);
    EXPECT_EQ(sdk->GetConsentStatus(), ConsentStatus::Unknown);
    run->Update(run->Request(c.debug, "dev-1", c.underAge));
    EXPECT_EQ(run->error, "");
    EXPECT_EQ(sdk->GetConsentStatus(), c.expected);
    EXPECT_EQ(sdk->IsConsentFormAvailable(), c.expected == ConsentStatus::Required);
  }
}

TEST_F(ConsentSdkTest, ChoicesOnTheFormAndWhatTheyRecord) {
  Make(true);
  run->Update(run->Request(DebugGeography::Disabled, ""));
  run->LoadForm();
  ASSERT_TRUE(run->form);
  run->Show();
  ConsentOverlay o = sdk->Overlay();
  ASSERT_TRUE(o.visible);
  EXPECT_EQ(rig.screen.Holder(), "consent form");
  EXPECT_EQ(run->dismissals, 0);

  // Dismissing decides nothing: still required, nothing written.
  const Vec2 dismiss{o.dismissRect.x + 0.01f, o.dismissRect.y + 0.01f};
  EXPECT_TRUE(sdk->HandlePointer(Tap(dismiss, true, true)));
  rig.Advance(*sdk, 0.02);
  EXPECT_EQ(run->dismissals, 1);
  EXPECT_EQ(run->error, "");
  EXPECT_EQ(sdk->GetConsentStatus(), ConsentStatus::Required);
  EXPECT_FALSE(std::filesystem::exists(dir.File("consent.json")));

  // A form is shown once; a fresh one is needed.
  run->Show();
  // Dismissing used the form up although no decision was made, so the form must be loaded again
  // before the user can choose.
  EXPECT_THAT(run->error, HasSubstr("form already used"));
  run->LoadForm();
  run->Show();
  o = sdk->Overlay();
  EXPECT_TRUE(
      sdk->HandlePointer(Tap({o.declineRect.x + 0.01f, o.declineRect.y + 0.01f}, true, true)));
  rig.Advance(*sdk, 0.02);
  // Obtained means that an answer was given, not that it was yes; whether adverts may rely on
  // consent is in Decision().consented.
  EXPECT_EQ(sdk->GetConsentStatus(), ConsentStatus::Obtained);
  EXPECT_FALSE(sdk->Decision().consented);
  EXPECT_EQ(rig.screen.Holder(), "");

  // The decision outlives the SDK; a reset forgets it, file and all.
  Make(true);
  EXPECT_TRUE(sdk->Decision().made);
  EXPECT_EQ(sdk->GetConsentStatus(), ConsentStatus::Obtained);
  run->Update(run->Request(DebugGeography::Disabled, ""));
  EXPECT_EQ(sdk->GetConsentStatus(), ConsentStatus::Obtained);
  sdk->Reset();
  // Returns to Required rather than Unknown; this SDK has already had its update.
  EXPECT_EQ(sdk->GetConsentStatus(), ConsentStatus::Required);
  EXPECT_FALSE(std::filesystem::exists(dir.File("consent.json")));
}

TEST_F(ConsentSdkTest, MemoryOnlyDecisionDiesWithTheSdk) {
  Make(false);
  run->Update(run->Request(DebugGeography::Disabled, ""));
  run->LoadForm();
  run->Show();
  std::string why;
  // Chooses without a pointer tap. The decision can be read at once, with no advance of the rig.
  ASSERT_TRUE(sdk->Choose(ConsentChoice::Consent, &why)) << why;
  EXPECT_TRUE(sdk->Decision().consented);
  // The first choice closed the form, so a second has nothing to act on.
  EXPECT_FALSE(sdk->Choose(ConsentChoice::Consent, &why));
  EXPECT_EQ(why, "no consent form is shown");
  Make(false);
  EXPECT_FALSE(sdk->Decision().made);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(ConsentSdkTest, ACorruptDecisionFileIsSetAsideAndConsentAskedAgain) {
  storage_test::WriteFile(dir.File("consent.json"), "{\"decision\": \"maybe\"}");
  Make(true);
  EXPECT_FALSE(sdk->Decision().made);
  // Exactly one line is logged; it must name the file, what was expected and where it was moved.
  ASSERT_EQ(rig.log.Lines().size(), 1u);
  EXPECT_THAT(rig.log.Lines()[0].text, HasSubstr(dir.File("consent.json") + ": expected"));
  EXPECT_THAT(rig.log.Lines()[0].text, HasSubstr("moved to " + dir.File("consent.json.corrupt")));
  // The bad file is kept byte for byte under its new name, so its contents are not lost.
  EXPECT_EQ(storage_test::ReadFile(dir.File("consent.json.corrupt")), "{\"decision\": \"maybe\"}");
}

TEST_F(ConsentSdkTest, OfflineUpdateAndLoadFailWithTheirReason) {
  Make(false);
  rig.settings.Set("network", "none");
  run->Update(run->Request(DebugGeography::EEA, ""));
  EXPECT_THAT(run->error, HasSubstr("network error"));
  EXPECT_EQ(sdk->GetConsentStatus(), ConsentStatus::Unknown);
  rig.settings.Set("network", "local");
  // Being online again is not enough: the update failed, so the status is still Unknown and there
  // is no form to load.
  run->LoadForm();
  EXPECT_THAT(run->error, HasSubstr("no consent form is available"));
  EXPECT_FALSE(run->form);
}

}  // namespace
}  // namespace bs
