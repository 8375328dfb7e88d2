#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "menus/level_manager.h"
#include "platform/storage/pref_store.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_element.h"
#include "state/pref_keys.h"
#include "support/game_fixture.h"

namespace bs::test {
namespace {

const Color kBlack{0.f, 0.f, 0.f, 1.f};
const Color kWhite{1.f, 1.f, 1.f, 1.f};
// What the scene gives the medals before the screen colours them.
const Color kSceneColour{0.3f, 0.6f, 0.9f, 1.f};

// The screen as a scene sets it up: the strip of 80 buttons with three medals each, the two
// arrows and the page label.
class LevelSelect : public GameFixture, public ::testing::Test {
 protected:
  LevelManager* lm = nullptr;
  Object* strip = nullptr;
  Object* next = nullptr;
  Object* prev = nullptr;
  Text* page = nullptr;
  std::vector<Button*> buttons;
  std::vector<std::vector<Image*>> medals;

  void Build(const std::map<int, int>& records) {
    for (const auto& [n, v] : records) svc.prefs.SetInt(LevelKey(n), v);
    Object* screen = world->NewObject("LevelSelect");
    strip = world->NewObject("Strip", screen);
    strip->AddComponent<RectElement>();
    strip->SetLocalPosition({40.f, 7.f, 3.f});  // y and z go to 0 at the first slide
    for (int n = 1; n <= 80; ++n) {
      Object* b = world->NewObject("Level" + std::to_string(n), strip);
      b->AddComponent<RectElement>();
      b->AddComponent<Image>();
      buttons.push_back(b->AddComponent<Button>());
      buttons.back()->interactable = true;
      medals.emplace_back();
      for (int i = 0; i < 3; ++i) {
        Image* m = world->NewObject("Medal" + std::to_string(i + 1), b)->AddComponent<Image>();
        m->color = kSceneColour;
        medals.back().push_back(m);
      }
    }
    next = world->NewObject("Next", screen);
    prev = world->NewObject("Prev", screen);
    page = world->NewObject("Page", screen)->AddComponent<Text>();
    page->text = "1/8";
    lm = screen->AddComponent<LevelManager>();
    for (int n = 0; n < 80; ++n) lm->medallasNivel[n] = medals[n];
    lm->levelsButtons = buttons;
    lm->botonesTrans = strip->GetComponent<RectElement>();
    lm->nextButton = next->AddComponent<Button>();
    lm->prevButton = prev->AddComponent<Button>();
    lm->next = next;
    lm->prev = prev;
    lm->pageText = page;
    world->Bring(screen);
    Frame();
  }

  std::vector<Color> Medals(int n) const {
    std::vector<Color> out;
    for (Image* m : medals[n - 1]) out.push_back(m->color);
    return out;
  }
  bool Open(int n) const { return buttons[n - 1]->interactable; }
  int Page() const { return lm->type().FindField("currentPage")->get(*lm).get<int>(); }
};

TEST_F(LevelSelect, EmptyStoreShowsBlackMedalsAndLocksEveryLevelButTheFirst) {
  Build({});
  buttons[0]->interactable = false;  // whatever the scene does with level 1 stays
  for (int n = 1; n <= 80; ++n) {
    EXPECT_EQ(lm->level[n - 1], 0);
    EXPECT_EQ(Medals(n), std::vector<Color>(3, kBlack)) << n;
    if (n > 1) {
      EXPECT_FALSE(Open(n)) << n;
    }
  }
  Frames(3);
  EXPECT_FALSE(Open(1));
}

TEST_F(LevelSelect, RecordsColourMedalsAndOpenTheNextLevelOnly) {
  Build({{5, 2}, {6, 0}, {1, 1}, {80, 3}, {3, 7}, {10, -1}, {20, 3}});
  EXPECT_EQ(lm->level[4], 2);
  EXPECT_EQ(lm->level[2], 7);
  EXPECT_EQ(Medals(5), (std::vector<Color>{kWhite, kWhite, kBlack}));
  EXPECT_EQ(Medals(1), (std::vector<Color>{kWhite, kBlack, kBlack}));
  EXPECT_EQ(Medals(80), std::vector<Color>(3, kWhite));
  EXPECT_EQ(Medals(6), std::vector<Color>(3, kBlack));
  EXPECT_TRUE(Open(2));
  EXPECT_TRUE(Open(6));
  EXPECT_FALSE(Open(7));
  EXPECT_TRUE(Open(21));
  EXPECT_FALSE(Open(22));  // only the level just before counts
  // Values no game writes leave the level and the next button as the scene made them.
  EXPECT_EQ(Medals(3), std::vector<Color>(3, kSceneColour));
  EXPECT_TRUE(Open(4));
  EXPECT_EQ(Medals(10), std::vector<Color>(3, kSceneColour));
  EXPECT_TRUE(Open(11));
  EXPECT_FALSE(Open(12));
}

TEST_F(LevelSelect, ShortArraysAreSkippedRatherThanReadPastTheirEnd) {
  svc.prefs.SetInt(LevelKey(2), 3);
  svc.prefs.SetInt(LevelKey(79), 2);
  Build({});
  // Rebuild the same screen with only a medal of level 2 and the first 40 buttons.
  Object* other = world->NewObject("Short");
  auto* shortLm = other->AddComponent<LevelManager>();
  Image* only = world->NewObject("M", other)->AddComponent<Image>();
  shortLm->medallasNivel[1] = {only};
  shortLm->levelsButtons.assign(buttons.begin(), buttons.begin() + 40);
  buttons[2]->interactable = false;
  world->Bring(other);
  Frame();
  EXPECT_EQ(only->color, kWhite);
  EXPECT_TRUE(Open(3));
}

TEST_F(LevelSelect, NextPageSlidesTenMovesOf212_3ThenShowsThePageAndTheArrows) {
  Build({});
  EXPECT_FALSE(prev->activeSelf());
  EXPECT_TRUE(next->activeSelf());
  lm->CallNextPage();
  EXPECT_FALSE(lm->nextButton->interactable);
  EXPECT_FALSE(prev->activeSelf());
  const double start = world->NowPrecise();
  std::vector<float> xs{strip->localPosition.x};
  EXPECT_FLOAT_EQ(strip->localPosition.y, 0.f);
  EXPECT_FLOAT_EQ(strip->localPosition.z, 0.f);
  double labelAt = -1, doneAt = -1;
  // Frames of 0.01 s, so that every pause of 0.05 s ends on a frame.
  for (int i = 0; i < 120 && doneAt < 0; ++i) {
    world->Frame(0.01f);
    if (strip->localPosition.x != xs.back()) xs.push_back(strip->localPosition.x);
    if (labelAt < 0 && page->text == "2/8") {
      labelAt = world->NowPrecise();
      // The page has changed but the arrows stay as the slide left them.
      EXPECT_EQ(Page(), 2);
      EXPECT_FALSE(prev->activeSelf());
      EXPECT_FALSE(lm->nextButton->interactable);
    }
    if (prev->activeSelf()) doneAt = world->NowPrecise();
  }
  ASSERT_EQ(xs.size(), 11u);  // the start and ten moves
  float offset = 0.f;
  for (size_t i = 1; i < xs.size(); ++i) {
    offset -= 212.3f;
    EXPECT_FLOAT_EQ(xs[i], 40.f + offset) << i;
  }
  EXPECT_NEAR(xs.back(), 40.f - 2123.f, 1e-3);
  EXPECT_FLOAT_EQ(strip->localPosition.y, 0.f);
  // Eleven pauses of 0.05 s, then a frame each for the button and the flag, and the arrows
  // return at the frame after.
  EXPECT_NEAR(labelAt - start, 0.55, 0.001);
  EXPECT_NEAR(doneAt - start, 0.58, 0.001);
  EXPECT_EQ(page->text, "2/8");
  EXPECT_TRUE(lm->nextButton->interactable);
  EXPECT_TRUE(next->activeSelf());
}

TEST_F(LevelSelect, PagesStopAtBothEnds) {
  Build({});
  const float x0 = strip->localPosition.x;
  lm->CallPrevPage();  // on page 1: nothing at all
  Frames(40);
  EXPECT_FLOAT_EQ(strip->localPosition.x, x0);
  EXPECT_FLOAT_EQ(strip->localPosition.y, 7.f);
  EXPECT_EQ(page->text, "1/8");
  EXPECT_TRUE(lm->prevButton->interactable);

  for (int p = 2; p <= 8; ++p) {
    lm->CallNextPage();
    Frames(40);
    EXPECT_EQ(page->text, std::to_string(p) + "/8");
  }
  EXPECT_FALSE(next->activeSelf());
  EXPECT_TRUE(prev->activeSelf());
  const float x8 = strip->localPosition.x;
  EXPECT_NEAR(x8, x0 - 7 * 2123.f, 0.05f);
  lm->CallNextPage();  // on page 8: nothing at all
  Frames(40);
  EXPECT_FLOAT_EQ(strip->localPosition.x, x8);
  EXPECT_EQ(Page(), 8);

  lm->CallPrevPage();
  Frames(40);
  EXPECT_EQ(page->text, "7/8");
  EXPECT_NEAR(strip->localPosition.x, x8 + 2123.f, 0.01f);
  EXPECT_TRUE(next->activeSelf());
  EXPECT_TRUE(lm->prevButton->interactable);
}

TEST_F(LevelSelect, EachLevelButtonLoadsItsBuildIndexOneSecondLater) {
  SceneList list;
  for (int n : {1, 37, 80}) list.entries.push_back({n, "Level" + std::to_string(n), ""});
  world->SetSceneList(list);
  world->SetSceneLoader([](World&, const SceneEntry&, std::string*) { return true; });
  for (int n : {1, 37, 80}) {
    Build({});
    ASSERT_TRUE(lm->CallOperation("LoadLevel" + std::to_string(n)));
    EXPECT_EQ(lm->PendingCalls("CargaL" + std::to_string(n)), 1);
    RunFor(0.98f);
    EXPECT_NE(world->ActiveScene().buildIndex, n);
    Frame();
    EXPECT_EQ(world->ActiveScene().buildIndex, n);
    buttons.clear();
    medals.clear();
  }
}

TEST_F(LevelSelect, DisableGameObjectHidesTheScreen) {
  Build({});
  ASSERT_TRUE(lm->CallOperation("DisableGameObject"));
  EXPECT_FALSE(lm->object().activeSelf());
}

}  // namespace
}  // namespace bs::test
