// The main menu played with held presses through the real input path, on a saved game
// kept in a folder of the test's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/register_game.h"
#include "platform/data/register_platform.h"
#include "platform/services/settings.h"
#include "platform/storage/pref_store.h"
#include "platform/storage/user_data_dir.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "state/pref_keys.h"
#include "support/held_input.h"

namespace bs::test {
namespace {

class MenuInput : public ::testing::Test {
 protected:
  std::string dir;
  std::unique_ptr<HeadlessHost> host;
  std::unique_ptr<Player> player;

  MenuInput() {
    std::string pattern = ::testing::TempDir() + "/bankshot-menu-XXXXXX";
    if (::mkdtemp(pattern.data())) dir = pattern;
    HeadlessOptions o;
    o.contentDir = BANKSHOT_CONTENT_DIR;
    o.seed = 4;
    o.network = "local";
    o.useFileStore = true;
    o.dataDir = dir;
    host = std::make_unique<HeadlessHost>(o, [](Registry& r) {
      RegisterPlatformComponents(r);
      RegisterGameComponents(r);
    });
    player = std::make_unique<Player>(*host);
  }
  ~MenuInput() override {
    host.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void StartAtTheMenu() {
    ASSERT_FALSE(dir.empty());
    std::string error;
    ASSERT_TRUE(host->LoadContent(&error)) << error;
    host->settings().Set("consent.geography", "other");
    ASSERT_TRUE(host->LoadScene("MainMenu", &error)) << error;
    player->RunFor(1.2);  // the fade in
  }
  World& world() { return host->world(); }
  void Press(const std::string& path) {
    player->Play(HeldScript().Press(0.05, ScreenCentre(world(), path)));
    player->RunFor(0.2);
  }
  Json SavedFile() {
    std::ifstream in(PrefsFilePath(UserDataDir(dir)));
    return Json::parse(in, nullptr, false);
  }
  float SliderValue(const std::string& path) {
    Object* o = world().FindByPath(path);
    return o ? o->GetComponent<Slider>()->value : -1.f;
  }
};

TEST_F(MenuInput, EraseAllLeavesNoVolumeBehindAndTheSlidersShowTheDefault) {
  host->prefs().SetFloat(kKeySoundVolume, 0.2f);
  host->prefs().SetFloat(kKeyMusicVolume, 0.3f);
  host->prefs().SetInt(LevelKey(1), 2);
  StartAtTheMenu();
  EXPECT_FLOAT_EQ(SliderValue("Canvas/Options/Panel/SoundSlider"), 0.2f);
  Press("Canvas/Home/Options");
  Press("Canvas/Options/Panel/Erase");
  Press("Canvas/Options/Confirm/Panel/Yes");
  // The menu comes again once the fade is over; the store is written as it loads.
  // A new menu opens on its home page (a new camera may reuse the old one's address).
  auto optionsOpen = [&] { return world().FindByPath("Canvas/Options")->activeSelf(); };
  ASSERT_TRUE(optionsOpen());
  for (int i = 0; i < 100 && optionsOpen(); ++i) host->RunFrame();
  ASSERT_FALSE(optionsOpen()) << "no reload of the menu";
  const Json erased = SavedFile();
  ASSERT_TRUE(erased.is_object()) << PrefsFilePath(UserDataDir(dir));
  EXPECT_EQ(erased.value("floats", Json::object()), Json::object());
  EXPECT_EQ(erased.value("ints", Json::object()), Json::object());

  player->RunFor(1.0);
  EXPECT_FLOAT_EQ(SliderValue("Canvas/Options/Panel/SoundSlider"), 0.5f);
  EXPECT_FLOAT_EQ(SliderValue("Canvas/Options/Panel/MusicSlider"), 0.5f);
  host->Flush();
  // The slider's every-frame write is back, with the default.
  const Json later = SavedFile();
  EXPECT_EQ(later["floats"].value(kKeySoundVolume, -1.f), 0.5f);
  EXPECT_FALSE(later["floats"].contains(kKeyMusicVolume));
}

// The strip of level buttons rests where a slide leaves it, so nothing jumps on the first
// slide, and the arrows sit level with it.
TEST_F(MenuInput, TheLevelStripSlidesAPageAcrossWithoutJumping) {
  StartAtTheMenu();
  Press("Canvas/Home/Levels");
  Object* strip = world().FindByPath("Canvas/LevelSelect/Botones");
  ASSERT_NE(strip, nullptr);
  const Vec3 before = strip->localPosition;
  EXPECT_EQ(before.y, 0.f);
  for (const char* arrow : {"Canvas/LevelSelect/Next", "Canvas/LevelSelect/Prev"}) {
    Object* a = world().FindByPath(arrow);
    EXPECT_EQ(a->localPosition.y, before.y) << arrow;
  }
  Press("Canvas/LevelSelect/Next");
  // During the slide the strip only moves sideways.
  for (int i = 0; i < 40; ++i) {
    host->RunFrame();
    ASSERT_EQ(strip->localPosition.y, before.y) << "frame " << i;
  }
  EXPECT_NEAR(strip->localPosition.x, before.x - 2123.f, 0.5f);  // one page
  EXPECT_EQ(strip->localPosition.y, before.y);
  EXPECT_EQ(world().FindByPath("Canvas/LevelSelect/Page")->GetComponent<Text>()->text, "2/8");
}

}  // namespace
}  // namespace bs::test
