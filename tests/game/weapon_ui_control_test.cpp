/*
 * Checks that the HUD's six bullet icons and two texts follow the level controller's values. Build
 * creates the HUD ahead of the camera, so within a frame the HUD draws first and the controller
 * clamps the ammunition afterwards. Tests write to gCon, run a frame and read the icons or texts;
 * a value out of range therefore takes a second frame to show.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/game_fixture.h"

namespace bs::test {
namespace {

const Color kLit{1.f, 0.92156863f, 0.015686275f, 1.f};
const Color kDark{0.f, 0.f, 0.f, 1.f};

class UIControlTest : public GameFixture, public ::testing::Test {
 protected:
  UIControl* ui = nullptr;
  std::vector<Image*> icons;
  // The HUD before the camera, so in a frame it draws what the controller has not clamped yet.
  void Build() {
    Object* hud = world->NewObject("HUD");
    ui = hud->AddComponent<UIControl>();
    ui->levelNumber = world->NewObject("Level", hud)->AddComponent<Text>();
    ui->rebotesMaxText = world->NewObject("Limit", hud)->AddComponent<Text>();
    // Pointers to the HUD's own fields let one loop fill all six and keep icons in the same order.
    Image** slots[] = {&ui->bullet1, &ui->bullet2, &ui->bullet3,
                       &ui->bullet4, &ui->bullet5, &ui->bullet6};
    for (int i = 0; i < 6; ++i) {
      *slots[i] = world->NewObject("Bullet" + std::to_string(i + 1), hud)->AddComponent<Image>();
      icons.push_back(*slots[i]);
    }
    world->Bring(hud);
    AddMainCamera();
  }
  // Counts the lit icons and checks that they form an unbroken run from the first. With lit, dark,
  // lit, n is 1 when i is 2, and the check fails.
  int Lit() const {
    int n = 0;
    for (int i = 0; i < 6; ++i) {
      EXPECT_TRUE(icons[i]->color == kLit || icons[i]->color == kDark) << i;
      if (icons[i]->color == kLit) {
        EXPECT_EQ(n, i) << "lit icons come first";
        ++n;
      }
    }
    return n;
  }
};

TEST_F(UIControlTest, IconsFollowTheAmmunition) {
  Build();
  Frame();  // the HUD saw the unclamped default of 15 and kept its icons
  Frame();
  EXPECT_EQ(Lit(), 6);
  // The values go up and down, so icons must both light and go dark again.
  for (int a : {0, 3, 6, 1}) {
    gCon->ammo = a;
    Frame();
    EXPECT_EQ(Lit(), a);
  }
}

TEST_F(UIControlTest, OutOfRangeAmmunitionLeavesTheIconsForOneFrame) {
  Build();
  gCon->ammo = 3;
  Frame();
  ASSERT_EQ(Lit(), 3);
  for (int a : {8, -1}) {
    gCon->ammo = a;
    Frame();
    EXPECT_EQ(Lit(), 3) << a;  // the clamp ran after the HUD in this frame
    // Puts 3 back before the next frame, so the clamped value is never drawn.
    gCon->ammo = 3;
  }
  // Left alone this time, 8 is clamped to 6 after the first draw and shown by the second.
  gCon->ammo = 8;
  Frame();
  Frame();
  EXPECT_EQ(Lit(), 6);
}

TEST_F(UIControlTest, ShowsTheLevelNumberAndTheBounceLimit) {
  SceneList list;
  list.entries.push_back({12, "Level12", ""});
  world->SetSceneList(list);
  // The level number comes from the loaded scene's entry, so the HUD is built inside the loader,
  // which also sets ui.
  world->SetSceneLoader([this](World&, const SceneEntry&, std::string*) {
    Build();
    return true;
  });
  std::string error;
  ASSERT_TRUE(world->LoadSceneNow(12, &error)) << error;
  Frame();
  EXPECT_EQ(ui->levelNumber->text, "12");
  EXPECT_EQ(ui->rebotesMaxText->text, "5");
  gCon->maximosRebotes += 1;  // an extra-ricochet reward
  Frame();
  EXPECT_EQ(ui->rebotesMaxText->text, "6");
}

}  // namespace
}  // namespace bs::test
