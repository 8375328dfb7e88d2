/*
 * Checks where UI elements land on the screen and which of them receives the pointer. The layout
 * tests call ComputeScreenRect directly with a screen size. The pointer tests write the world's
 * pointer state and advance one frame, so the installed UI system does the hit testing and fires
 * the button bindings, whose calls end up in Menu::calls. Elements are created under a canvas and
 * brought into the world before they are used, and creation order matters because later siblings
 * lie on top.
 */
#include "platform/ui/ui_layout.h"

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_element.h"
#include "platform/ui/register_ui.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "support/test_services.h"

namespace bs {
namespace {

// Counts clicks through a binding, as a menu behaviour would.
class Menu : public Component {
 public:
  std::vector<std::string> calls;
  void Retry() { calls.push_back("Retry"); }
  void Next() { calls.push_back("Next"); }
};

class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    RegisterUiComponents(reg);
    reg.Add<Menu>("Menu").Op("Retry", &Menu::Retry).Op("Next", &Menu::Next);
    world = std::make_unique<World>(reg, svc.Bundle());
    // The pointer tests depend on this: it hooks the UI handling that world->Frame runs in
    // Pointer.
    InstallUiSystem(*world);
    canvas = world->NewObject("Canvas");
    canvas->AddComponent<Canvas>();
    menu = canvas->AddComponent<Menu>();
  }

  // Builds an element without bringing it into the world; the caller does that once the tree is
  // ready. The local position is the offset of the pivot from the anchor, in canvas units.
  Object* Element(const std::string& name, Object* parent, Vec2 anchorMin, Vec2 anchorMax,
                  Vec2 pivot, Vec2 pos, Vec2 size) {
    Object* o = world->NewObject(name, parent);
    auto* r = o->AddComponent<RectElement>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->size = size;
    o->SetLocalPosition({pos.x, pos.y, 0});
    return o;
  }
  // Anchored and pivoted at the centre, so pos is the offset of the button's middle from the
  // middle of the screen. The Image gives it something for the pointer to hit.
  Button* MakeButton(const std::string& name, Vec2 pos, Vec2 size, const std::string& op) {
    Object* o = Element(name, canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    Binding call;
    call.target = "Canvas";
    call.component = "Menu";
    call.operation = op;
    b->onClick.push_back(call);
    return b;
  }
  // One frame with the pointer at `at` doing what is asked.
  void Pointer(Vec2 at, bool press, bool release, bool held) {
    PointerState& p = world->pointer();
    p.screenPosition = at;
    p.pressedThisFrame = press;
    p.releasedThisFrame = release;
    p.held = held;
    world->Frame(0.02f);
  }
  // Press and release fall in one frame, as with a quick touch, and must still count as a full
  // click.
  void Tap(Vec2 at) { Pointer(at, true, true, false); }

  test::TestServices svc;
  Registry reg;
  std::unique_ptr<World> world;
  Object* canvas = nullptr;
  Menu* menu = nullptr;
};

struct LayoutCase {
  const char* what;
  int screenW, screenH;
  Vec2 anchorMin, anchorMax, pivot, pos, size;
  Rect expected;
};

TEST_F(UiTest, ScreenRectsFollowAnchorsPivotAndCanvasScale) {
  const Vec2 c{0.5f, 0.5f};
  const LayoutCase cases[] = {
      {"bottom-left corner",
       1920,
       1080,
       {0, 0},
       {0, 0},
       {0, 0},
       {10, 20},
       {100, 50},
       {10, 20, 100, 50}},
      {"top-right corner",
       1920,
       1080,
       {1, 1},
       {1, 1},
       {1, 1},
       {-10, -10},
       {200, 100},
       {1710, 970, 200, 100}},
      {"centred", 1920, 1080, c, c, c, {0, 0}, {100, 100}, {910, 490, 100, 100}},
      {"stretched with a margin",
       1920,
       1080,
       {0, 0},
       {1, 1},
       c,
       {0, 0},
       {-40, -40},
       {20, 20, 1880, 1040}},
      {"half-size screen scales by half",
       960,
       540,
       c,
       c,
       c,
       {100, 0},
       {100, 100},
       {480 - 25 + 50, 270 - 25, 50, 50}},
      {"wide screen: inside the 16:9 area",
       2400,
       1080,
       {0, 0},
       {0, 0},
       {0, 0},
       {0, 0},
       {100, 100},
       {240, 0, 100, 100}},
      {"tall screen: inside the 16:9 area",
       1920,
       1440,
       {1, 1},
       {1, 1},
       {1, 1},
       {0, 0},
       {100, 100},
       {1820, 1160, 100, 100}},
  };
  // Layout uses a 1920 x 1080 canvas fitted into the screen. For the top-right case x is 1920 - 10
  // - 200 = 1710 and y is 1080 - 10 - 100 = 970. At 2400 wide the area is inset by (2400 - 1920) /
  // 2 = 240; at 1440 high by (1440 - 1080) / 2 = 180, so y is 180 + 1080 - 100 = 1160.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Object* o = Element(k.what, canvas, k.anchorMin, k.anchorMax, k.pivot, k.pos, k.size);
    world->Bring(canvas);
    Rect r = ComputeScreenRect(*o->GetComponent<RectElement>(), k.screenW, k.screenH);
    EXPECT_NEAR(r.x, k.expected.x, 1e-3f);
    EXPECT_NEAR(r.y, k.expected.y, 1e-3f);
    EXPECT_NEAR(r.w, k.expected.w, 1e-3f);
    EXPECT_NEAR(r.h, k.expected.h, 1e-3f);
  }
}

TEST_F(UiTest, LocalScaleAndParentsCarryThrough) {
  const Vec2 c{0.5f, 0.5f};
  Object* panel = Element("Panel", canvas, c, c, c, {100, 0}, {400, 200});
  Object* medal = Element("Medal", panel, {0, 0}, {0, 0}, c, {50, 50}, {100, 100});
  world->Bring(canvas);
  Rect before = ComputeScreenRect(*medal, 1920, 1080);
  // The panel's middle is at 960 + 100 and its left edge 200 further left. The medal is anchored
  // to that corner, its pivot 50 in and its own edge 50 back, which gives 860.
  EXPECT_FLOAT_EQ(before.x, 960 + 100 - 200 + 50 - 50);
  EXPECT_FLOAT_EQ(before.y, 540 - 100 + 50 - 50);
  medal->SetLocalScale({1.5f, 1.5f, 1.5f});  // a medal pop grows about its pivot
  Rect popped = ComputeScreenRect(*medal, 1920, 1080);
  EXPECT_FLOAT_EQ(popped.w, 150.f);
  // With a central pivot the middle must stay put while the width grows from 100 to 150.
  EXPECT_FLOAT_EQ(popped.x + popped.w / 2, before.x + before.w / 2);
  // Sliding the container moves its children.
  panel->SetLocalPosition(panel->localPosition - Vec3{2123.f, 0.f, 0.f});
  EXPECT_FLOAT_EQ(ComputeScreenRect(*medal, 1920, 1080).x, popped.x - 2123.f);
}

TEST_F(UiTest, TapClicksTheTopmostInteractableButton) {
  MakeButton("Retry", {0, 0}, {200, 100}, "Retry");
  Button* next = MakeButton("Next", {50, 0}, {200, 100}, "Next");  // later, so on top
  world->Bring(canvas);
  // Retry spans x 860 to 1060 and Next 910 to 1110, so 1020 lies in both and 880 only in Retry.
  Tap({960 + 60, 540});  // over both
  EXPECT_EQ(menu->calls, std::vector<std::string>{"Next"});
  Tap({960 - 80, 540});  // only Retry
  EXPECT_EQ(menu->calls, (std::vector<std::string>{"Next", "Retry"}));

  next->interactable = false;  // the disabled button on top still takes the pointer
  Tap({960 + 60, 540});
  EXPECT_EQ(menu->calls.size(), 2u);
  // Unlike a disabled button, an inactive one is out of the way, and the tap reaches Retry
  // beneath.
  next->object().SetActive(false);
  Tap({960 + 60, 540});
  EXPECT_EQ(menu->calls.back(), "Retry");
}

TEST_F(UiTest, ClickNeedsReleaseOverTheSameButton) {
  Button* retry = MakeButton("Retry", {0, 0}, {200, 100}, "Retry");
  world->Bring(canvas);
  Pointer({960, 540}, true, false, true);
  EXPECT_TRUE(retry->pressed());
  EXPECT_EQ(retry->VisualState(), Button::Visual::Pressed);
  // The pointer leaves while held and is released outside, which cancels the click and clears the
  // pressed state.
  Pointer({1500, 540}, false, false, true);
  Pointer({1500, 540}, false, true, false);
  EXPECT_TRUE(menu->calls.empty());
  EXPECT_FALSE(retry->pressed());

  Pointer({960, 540}, true, false, true);
  // A different point from the press, but still inside the button, so small finger movement does
  // not lose the click.
  Pointer({990, 560}, false, true, false);
  EXPECT_EQ(menu->calls.size(), 1u);
}

TEST_F(UiTest, ImagesShieldWhatLiesBeneathAndChildrenPassToTheirButton) {
  MakeButton("Retry", {0, 0}, {200, 100}, "Retry");
  // The last child of the canvas is the Retry button just made. Anchors from 0 to 1 with zero size
  // make the label cover it completely.
  Object* label =
      Element("Label", canvas->children().back(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  label->AddComponent<Text>()->text = "Retry";
  label->AddComponent<Image>();  // a child's image hands the press to the button above it
  Object* overlay = Element("Overlay", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* cover = overlay->AddComponent<Image>();
  world->Bring(canvas);

  Tap({960, 540});
  EXPECT_TRUE(menu->calls.empty()) << "the full-screen overlay is on top";
  cover->raycastTarget = false;
  Tap({960, 540});
  EXPECT_EQ(menu->calls.size(), 1u);
  // Turned back on so that only the disabled image, not the raycast flag, explains the next click.
  cover->raycastTarget = true;
  cover->enabled = false;  // a hidden image takes no pointer
  Tap({960, 540});
  EXPECT_EQ(menu->calls.size(), 2u);
}

TEST_F(UiTest, CanvasSortingOrderDecidesWhichTreeIsOnTop) {
  MakeButton("Retry", {0, 0}, {200, 100}, "Retry");
  Object* popup = world->NewObject("Popup");
  // At -1 the popup sorts below the main canvas and the button gets the tap. At 1 its image
  // swallows the second tap, so the count stays at 1.
  popup->AddComponent<Canvas>()->sortingOrder = -1;
  popup->AddComponent<Image>();
  world->Bring(canvas);
  world->Bring(popup);
  Tap({960, 540});
  EXPECT_EQ(menu->calls.size(), 1u);
  popup->GetComponent<Canvas>()->sortingOrder = 1;
  Tap({960, 540});
  EXPECT_EQ(menu->calls.size(), 1u);
}

TEST_F(UiTest, SliderFollowsTheDragAcrossItsWidth) {
  Object* o =
      Element("Volume", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40});
  auto* s = o->AddComponent<Slider>();
  Object* fill = Element("Fill", o, {0, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {0, 0});
  s->fillRect = fill->GetComponent<RectElement>();
  world->Bring(canvas);
  // The track is 400 wide around 960, so it starts at 760: 100 / 400 gives 0.25, and 300 / 400
  // gives 0.75 below. The fill shows the value by moving its right anchor.
  Pointer({760 + 100, 540}, true, false, true);
  EXPECT_FLOAT_EQ(s->value, 0.25f);
  Pointer({760 + 300, 600}, false, false, true);  // drifting off the track still drags
  EXPECT_FLOAT_EQ(s->value, 0.75f);
  EXPECT_FLOAT_EQ(s->fillRect->anchorMax.x, 0.75f);
  // The release frame still updates the value, and a point beyond the right end clamps to 1.
  Pointer({2000, 600}, false, true, false);
  EXPECT_FLOAT_EQ(s->value, 1.f);
  Pointer({760, 540}, false, false, true);  // held without a fresh press: no drag
  EXPECT_FLOAT_EQ(s->value, 1.f);
}

}  // namespace
}  // namespace bs
