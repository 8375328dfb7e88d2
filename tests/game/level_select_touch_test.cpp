// The level-select screen as a thumb uses it: swipes, taps on locked levels, and what each
// page says, all through held presses and drags.
#include <gtest/gtest.h>

#include "app/register_game.h"
#include "menus/level_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/data/register_platform.h"
#include "platform/services/settings.h"
#include "platform/storage/pref_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "state/pref_keys.h"
#include "support/held_input.h"

namespace bs::test {
namespace {

constexpr const char* kSelect = "Canvas/LevelSelect";

class LevelSelectTouch : public ::testing::Test {
 protected:
  HeadlessHost host{[] {
                      HeadlessOptions o;
                      o.contentDir = BANKSHOT_CONTENT_DIR;
                      o.network = "local";
                      return o;
                    }(),
                    [](Registry& r) {
                      RegisterPlatformComponents(r);
                      RegisterGameComponents(r);
                    }};
  Player player{host};

  World& world() { return host.world(); }
  void OpenLevelSelect() {
    std::string error;
    ASSERT_TRUE(host.LoadContent(&error)) << error;
    host.settings().Set("consent.geography", "other");
    ASSERT_TRUE(host.LoadScene("MainMenu", &error)) << error;
    player.RunFor(1.2);
    player.Play(HeldScript().Press(0.05, ScreenCentre(world(), "Canvas/Home/Levels")));
    player.RunFor(0.3);
  }
  // A finger put down, dragged sideways in steps, and lifted.
  void Drag(Vec2 from, float dx, double at = 0.05) {
    HeldScript s;
    s.Down(at, from);
    for (int i = 1; i <= 5; ++i) s.Move(at + 0.03 * i, {from.x + dx * i / 5, from.y});
    s.Up(at + 0.2);
    player.Play(s);
  }
  Json Field(const std::string& path, const char* type, const char* name) {
    Object* o = world().FindByPath(path);
    EXPECT_NE(o, nullptr) << path << " in " << world().ActiveScene().name;
    if (!o) return {};
    for (const auto& c : o->components())
      if (c->type().name == type) return c->type().FindField(name)->get(*c);
    ADD_FAILURE() << path << " has no " << type;
    return {};
  }
  int Page() { return Field(kSelect, "LevelManager", "currentPage").get<int>(); }
  float StripX() { return world().FindByPath(std::string(kSelect) + "/Botones")->localPosition.x; }
  std::string Label(const char* name) {
    return world().FindByPath(std::string(kSelect) + "/" + name)->GetComponent<Text>()->text;
  }
  Vec2 Tile(int n) {
    return ScreenCentre(world(), std::string(kSelect) + "/Botones/Level" + std::to_string(n));
  }
};

TEST_F(LevelSelectTouch, ASwipeTurnsThePageAsTheArrowDoesAndNotDuringASlide) {
  host.prefs().SetInt(LevelKey(1), 2);
  host.prefs().SetInt(LevelKey(12), 3);
  OpenLevelSelect();
  EXPECT_EQ(Label("Chapter"), "1 \xC2\xB7 Learning to shoot");
  EXPECT_EQ(Label("Medals"), "Medals 2/30");
  const float x0 = StripX();

  // Started on level 1's open tile and dragged left: the next page, and no level loads.
  Drag(Tile(1), -300);
  player.RunFor(0.15);  // mid-slide
  ASSERT_TRUE(Field(kSelect, "LevelManager", "levelsButtonsMoving").get<bool>());
  Drag(Tile(3), -300, 0.01);  // ignored, as the arrows are
  player.RunFor(1.5);
  EXPECT_EQ(Page(), 2);
  EXPECT_FLOAT_EQ(StripX(), x0 - 2123.f);
  EXPECT_EQ(Label("Page"), "2/8");
  EXPECT_EQ(world().ActiveScene().name, "MainMenu");
  EXPECT_EQ(Label("Chapter"), "2 \xC2\xB7 Many at once");
  EXPECT_EQ(Label("Medals"), "Medals 3/30");

  // Too short a drag turns nothing (here between the rows of tiles; on a tile it is a tap).
  Drag({Tile(13).x, (Tile(13).y + Tile(18).y) / 2}, 60);
  player.RunFor(1.2);
  EXPECT_EQ(Page(), 2);
  EXPECT_EQ(world().ActiveScene().name, "MainMenu");
  Drag(Tile(13), 300);
  player.RunFor(1.2);
  EXPECT_EQ(Page(), 1);
  EXPECT_FLOAT_EQ(StripX(), x0);
  // Right again on page 1: there is no page before it.
  Drag(Tile(2), 300);
  player.RunFor(1.2);
  EXPECT_EQ(Page(), 1);
  EXPECT_FLOAT_EQ(StripX(), x0);
}

TEST_F(LevelSelectTouch, ALockedTileShakesAndSaysWhatOpensIt) {
  host.prefs().SetInt(LevelKey(1), 1);
  OpenLevelSelect();
  const std::string tile3 = std::string(kSelect) + "/Botones/Level3";
  EXPECT_FALSE(world().FindByPath(std::string(kSelect) + "/Botones/Level2/Lock")->activeSelf());
  EXPECT_TRUE(world().FindByPath(tile3 + "/Lock")->activeInHierarchy());
  const float x = world().FindByPath(tile3)->localPosition.x;

  player.Play(HeldScript().Press(0.05, Tile(3)));
  player.RunFor(0.2);
  EXPECT_EQ(Label("Hint"), "Win a medal on level 2 to open level 3");
  EXPECT_NE(world().FindByPath(tile3)->localPosition.x, x) << "shaking";
  player.RunFor(0.5);
  EXPECT_FLOAT_EQ(world().FindByPath(tile3)->localPosition.x, x);
  player.RunFor(3);
  EXPECT_EQ(Label("Hint"), "");
  // A swipe that starts and ends on the locked tile turns the page and says nothing.
  Drag({Tile(3).x + 60, Tile(3).y}, -120);
  player.RunFor(1.2);
  EXPECT_EQ(Label("Page"), "2/8");
  EXPECT_EQ(Label("Hint"), "");
  EXPECT_EQ(world().ActiveScene().name, "MainMenu");
  EXPECT_FALSE(world().FindByPath(tile3)->GetComponent<Button>()->interactable);
}

// Level 1 with one medal: one gold medal and two outlines; the specified colours stay.
TEST_F(LevelSelectTouch, MedalsStillToWinAreOutlines) {
  host.prefs().SetInt(LevelKey(1), 1);
  OpenLevelSelect();
  const std::string level1 = std::string(kSelect) + "/Botones/Level1/Medal";
  for (int k = 1; k <= 3; ++k) {
    Object* medal = world().FindByPath(level1 + std::to_string(k));
    const Image* image = medal->GetComponent<Image>();
    const bool earned = k == 1;
    EXPECT_EQ(image->color.r, earned ? 1.f : 0.f) << k;
    EXPECT_EQ(image->color.a, 1.f) << k;
    EXPECT_EQ(image->enabled, earned) << "the black disc is not drawn: " << k;
    EXPECT_EQ(medal->FindChild("Slot")->activeSelf(), !earned) << k;
  }
}

// Every menu button clicks, from a source no page hides: Levels hides the home page it sits on.
TEST_F(LevelSelectTouch, MenuButtonsClickAtTheEffectVolume) {
  host.prefs().SetFloat(kKeySoundVolume, 0.3f);
  std::string error;
  ASSERT_TRUE(host.LoadContent(&error)) << error;
  host.settings().Set("consent.geography", "other");
  ASSERT_TRUE(host.LoadScene("MainMenu", &error)) << error;
  player.RunFor(1.2);
  AudioSource* click = world().FindByPath("Clicks")->GetComponent<AudioSource>();
  ASSERT_NE(click->clip, nullptr);
  EXPECT_EQ(click->clip->name, "button");
  EXPECT_FALSE(click->isPlaying());
  player.Play(HeldScript().Press(0.05, ScreenCentre(world(), "Canvas/Home/Levels")));
  player.RunFor(0.17);
  EXPECT_FALSE(world().FindByPath("Canvas/Home")->activeSelf());
  EXPECT_TRUE(click->isPlaying()) << "Levels clicked";
  EXPECT_FLOAT_EQ(click->volume, 0.3f);
  player.RunFor(0.5);
  ASSERT_FALSE(click->isPlaying());
  player.Play(HeldScript().Press(0.05, ScreenCentre(world(), std::string(kSelect) + "/Back")));
  player.RunFor(0.17);
  EXPECT_TRUE(click->isPlaying()) << "Back clicked";
}

}  // namespace
}  // namespace bs::test
