// The advert and the consent form answered by held presses through the real input path, as
// a person's finger or mouse gives them; and what reaches the game underneath.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/sdk/sdk_hub.h"
#include "platform/services/settings.h"
#include "platform/storage/pref_store.h"
#include "state/game_control.h"
#include "support/game_host.h"
#include "support/held_input.h"

namespace bs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class OverlayInput : public ::testing::Test {
 protected:
  std::unique_ptr<HeadlessHost> host = MakeGameHost(3);
  Player player{*host};

  void Start(const std::string& scene, bool consentForm) {
    std::string error;
    ASSERT_TRUE(host->LoadContent(&error)) << error;
    if (!consentForm) host->settings().Set("consent.geography", "other");
    ASSERT_TRUE(host->LoadScene(scene, &error)) << error;
  }
  World& world() { return host->world(); }
  SdkHub& Sdks() { return *FindSdks(world()); }
  bool Until(const std::function<bool()>& done, double seconds) {
    const double end = world().NowPrecise() + seconds;
    while (!done() && world().NowPrecise() < end) host->RunFrame();
    return done();
  }
  bool FormUp() { return Sdks().consent().Overlay().visible; }
  bool AdvertUp() { return Sdks().adverts().Overlay().visible; }
  void ShowAdvert() {
    InterstitialHandle ad;
    Sdks().adverts().LoadInterstitial("unit", {},
                                      [&](InterstitialHandle a, const AdError*) { ad = a; });
    ASSERT_TRUE(Until([&] { return bool(ad); }, 2));
    Sdks().adverts().Show(ad);
    ASSERT_TRUE(AdvertUp());
  }
  int Shots() {
    Object* cam = world().FindWithTag("MainCamera");
    return cam->GetComponent<GameControl>()->disparos;
  }
};

TEST_F(OverlayInput, EachConsentButtonAnswersAHeldPress) {
  struct Case {
    const char* button;
    const char* decision;  // in the dump's words; "" = none yet
  };
  for (const Case c : {Case{"consent", "consent"}, Case{"decline", "decline"},
                       Case{"dismiss", ""}}) {
    SCOPED_TRACE(c.button);
    host = MakeGameHost(3);
    player = Player(*host);
    Start("0", true);
    ASSERT_TRUE(Until([&] { return FormUp(); }, 5));
    const ConsentOverlay o = Sdks().consent().Overlay();
    const OverlayRect r = std::string(c.button) == "consent"   ? o.consentRect
                          : std::string(c.button) == "decline" ? o.declineRect
                                                               : o.dismissRect;
    player.Play(HeldScript().Press(0.1, ScreenCentre(r), 0.15));
    player.RunFor(0.2);
    EXPECT_TRUE(FormUp()) << "the form waits for the release";
    player.RunFor(0.1);
    EXPECT_FALSE(FormUp());
    // It clicks as every button does.
    Object* persistent = world().FindWithTag("Persistent");
    ASSERT_NE(persistent, nullptr);
    EXPECT_TRUE(persistent->GetComponent<AudioSource>()->isPlaying()) << "no click";
    const nlohmann::json decision = Sdks().Describe()["consent"]["decision"];
    if (*c.decision)
      EXPECT_EQ(decision, c.decision);
    else
      EXPECT_TRUE(decision.is_null());
    EXPECT_THAT(host->scriptProblems(), ElementsAre());
  }
}

TEST_F(OverlayInput, TheAdvertClosesOnAHeldPressAndTheLevelPlaysOn) {
  Start("Level1", false);
  host->RunFrame();
  ShowAdvert();
  const Vec2 close = ScreenCentre(Sdks().adverts().Overlay().closeRect);
  // Before its close button shows, a press there is only a press on the creative's
  // picture; the level under it fires nothing.
  player.Play(HeldScript().Press(0.1, close));
  player.RunFor(0.3);
  EXPECT_TRUE(AdvertUp());
  ASSERT_TRUE(Until([&] { return Sdks().adverts().Overlay().closeAvailable; }, 3));
  player.Play(HeldScript().Press(0.1, close));
  player.RunFor(0.3);
  EXPECT_FALSE(AdvertUp());
  EXPECT_EQ(Shots(), 0);
  // The next press is the game's.
  player.Play(HeldScript().Press(0.1, {1500, 400}, 0.2));
  player.RunFor(0.4);
  EXPECT_EQ(Shots(), 1);
}

TEST_F(OverlayInput, APressThatOutlivesItsOverlayStaysTheOverlays) {
  Start("Level1", false);
  host->RunFrame();
  ShowAdvert();
  ASSERT_TRUE(Until([&] { return Sdks().adverts().Overlay().closeAvailable; }, 3));
  // Down on the advert, which goes (by the service's own call) before the finger lifts:
  // neither the drag nor the lift is the level's, so no shot.
  player.Play(HeldScript().Down(0.0, {1500, 400}).Move(0.2, {1400, 500}).Up(0.4));
  player.RunFor(0.1);
  std::string why;
  ASSERT_TRUE(Sdks().ApplyScriptAction("advert", "close", &why)) << why;
  player.RunFor(0.5);
  EXPECT_FALSE(AdvertUp());
  EXPECT_EQ(Shots(), 0);
  player.Play(HeldScript().Press(0.1, {1500, 400}, 0.2));
  player.RunFor(0.4);
  EXPECT_EQ(Shots(), 1);
}

// The other way round: a finger down on the level when the advert comes, still down when it
// goes. The advert cut the aim short, so the lift fires nothing.
TEST_F(OverlayInput, APressBegunOnTheLevelThatAnAdvertInterruptsFiresNothing) {
  Start("Level1", false);
  host->RunFrame();
  const double lift = 5.0;
  player.Play(HeldScript().Down(0.0, {1500, 400}).Up(lift));
  const double down = world().NowPrecise();
  player.RunFor(0.2);
  ShowAdvert();
  ASSERT_TRUE(Until([&] { return Sdks().adverts().Overlay().closeAvailable; }, 3));
  std::string why;
  ASSERT_TRUE(Sdks().ApplyScriptAction("advert", "close", &why)) << why;
  ASSERT_LT(world().NowPrecise(), down + lift) << "the finger lifted before the advert went";
  player.RunFor(down + lift + 0.5 - world().NowPrecise());
  EXPECT_FALSE(AdvertUp());
  EXPECT_EQ(Shots(), 0);
  player.Play(HeldScript().Press(0.1, {1500, 400}, 0.2));
  player.RunFor(0.4);
  EXPECT_EQ(Shots(), 1);
}

// A lost level's advert, from the game's own advert manager, closed by a held press on its
// close button; the failure menu under it then takes a held press on Retry.
TEST_F(OverlayInput, TheLossAdvertClosesAndTheFailureMenuAnswersAfterIt) {
  Start("Loader", false);
  ASSERT_TRUE(Until([&] { return world().ActiveScene().name == "MainMenu"; }, 3));
  player.RunFor(1.2);
  player.Play(HeldScript().Press(0.05, ScreenCentre(world(), "Canvas/Home/Continue")));
  ASSERT_TRUE(Until([&] { return world().ActiveScene().name == "Level1"; }, 3));
  player.RunFor(1.0);
  // Lost for want of shots (set up by hand); the failure menu comes with the advert.
  world().FindWithTag("MainCamera")->GetComponent<GameControl>()->ammo = 0;
  ASSERT_TRUE(Until([&] { return AdvertUp(); }, 2)) << "no advert on a loss";
  const std::string retry = "Level/LevelFailed/Panel/Retry";
  ASSERT_TRUE(world().FindByPath(retry)->activeInHierarchy());
  // Under the advert the menu takes nothing.
  player.Play(HeldScript().Press(0.05, ScreenCentre(world(), retry)));
  player.RunFor(0.3);
  EXPECT_EQ(host->prefs().GetInt("noAmmoFail", -1), -1);
  ASSERT_TRUE(Until([&] { return Sdks().adverts().Overlay().closeAvailable; }, 3));
  player.Play(HeldScript().Press(0.05, ScreenCentre(Sdks().adverts().Overlay().closeRect)));
  player.RunFor(0.3);
  EXPECT_FALSE(AdvertUp());
  player.Play(HeldScript().Press(0.05, ScreenCentre(world(), retry)));
  player.RunFor(0.3);
  EXPECT_EQ(host->prefs().GetInt("noAmmoFail", -1), 1);
  ASSERT_TRUE(Until([&] { return world().FindByPath(retry) == nullptr ||
                                 !world().FindByPath(retry)->activeInHierarchy(); }, 2))
      << "Retry did not reload the level";
  EXPECT_EQ(world().ActiveScene().name, "Level1");
}

// What a finger cannot reach while an overlay covers the screen, a script cannot either.
TEST_F(OverlayInput, ClicksAndSlidersByPathWaitForTheOverlay) {
  Start("0", true);
  ASSERT_TRUE(Until([&] { return FormUp() && world().ActiveScene().name == "MainMenu"; }, 5));
  host->RunFrame();
  std::vector<InputEvent> events;
  std::string error;
  const double t = world().NowPrecise() + 0.1;
  const std::string text =
      R"({"events": [{"t": )" + std::to_string(t) +
      R"(, "type": "click", "path": "Canvas/Home/Continue"}, {"t": )" + std::to_string(t) +
      R"(, "type": "slider", "path": "Canvas/Options/Panel/SoundSlider", "value": 0.1}]})";
  ASSERT_TRUE(ParseInputScript(text, "in.json", &events, &error)) << error;
  ScriptedPointer script(events);
  host->SetScript(&script);
  const float volume = host->prefs().GetFloat("SoundVolume", -1.f);
  for (int i = 0; i < 60; ++i) host->RunFrame();
  host->SetScript(nullptr);
  EXPECT_EQ(world().ActiveScene().name, "MainMenu");
  EXPECT_EQ(host->prefs().GetFloat("SoundVolume", -1.f), volume);
  EXPECT_THAT(host->scriptProblems(),
              ElementsAre(HasSubstr("click \"Canvas/Home/Continue\": the consent form covers"),
                          HasSubstr("slider \"Canvas/Options/Panel/SoundSlider\": the consent")));
}

}  // namespace
}  // namespace bs::test
