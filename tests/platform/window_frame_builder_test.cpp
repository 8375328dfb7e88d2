// What a frame would draw, checked on the CPU: no display needed.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/register_game.h"
#include "platform/host/headless_host.h"
#include "platform/render/camera.h"
#include "platform/render/gl/frame_builder.h"
#include "platform/render/line_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/sdk/sdk_hub.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_element.h"
#include "platform/ui/text.h"
#include "support/game_host.h"
#include "window_test_support.h"

namespace bs::windowtest {
namespace {

using gl::DrawList;
using gl::FrameBuilder;
using gl::Vertex;

// The bounds of one drawn quad in pixels, with its first vertex kept whole, since the tests read
// colour, texture position and the text flag from it.
struct QuadBox {
  float x0, y0, x1, y1;
  Vertex first;
};

// Takes four vertices in a row as one quad, so 8 vertices give 2 boxes. An empty list gives none,
// and the i + 3 test keeps an incomplete last group from being read. The box is the smallest
// upright one around the corners, whatever order they come in.
std::vector<QuadBox> Quads(const DrawList& list) {
  std::vector<QuadBox> out;
  const auto& v = list.vertices();
  for (size_t i = 0; i + 3 < v.size(); i += 4) {
    QuadBox q{v[i].x, v[i].y, v[i].x, v[i].y, v[i]};
    for (size_t k = i; k < i + 4; ++k) {
      q.x0 = std::min(q.x0, v[k].x), q.x1 = std::max(q.x1, v[k].x);
      q.y0 = std::min(q.y0, v[k].y), q.y1 = std::max(q.y1, v[k].y);
    }
    out.push_back(q);
  }
  return out;
}

// Tells which sprite a vertex was drawn from by where its texture position falls in the atlas. The
// small margin absorbs float rounding at the region's edges.
bool UvInside(const Vertex& v, const AtlasRegion& r) {
  return v.u >= r.u0 - 1e-6f && v.u <= r.u1 + 1e-6f && v.v >= r.v0 - 1e-6f && v.v <= r.v1 + 1e-6f;
}

class FrameBuilderTest : public ::testing::Test {
 protected:
  FrameBuilderTest() : builder(GameArt().atlas, GameArt().font) {}
  // The name must be in the atlas, as the result of Find is dereferenced unchecked. For a name
  // that may be absent, use builder.Region, which returns null.
  const AtlasRegion& R(const char* name) { return *GameArt().atlas.Find(name); }
  // The world's quads after the two background rectangles, at 1920 x 1080 (96 px a unit).
  std::vector<QuadBox> World(int w = 1920, int h = 1080) {
    DrawList list;
    builder.AddWorld(*f.world, w, h, false, list);
    // Needs at least the two background quads in the list, since begin() + 2 must not pass the
    // end. Tests that care about those two, or about the bars, call AddWorld themselves.
    auto q = Quads(list);
    return std::vector<QuadBox>(q.begin() + 2, q.end());
  }
  WorldFixture f;
  FrameBuilder builder;
};

TEST_F(FrameBuilderTest, StretchedWallIsNineSlicedWithShadowUnderEveryWall) {
  Camera* cam = f.Add<Camera>("Cam", {0, 0, -10});
  cam->object().tag = "MainCamera";
  auto* a = f.Add<SpriteRenderer>("A", {0, 0});
  // Stretched away from the sprite's natural size, which is what makes this wall nine pieces where
  // B is one.
  a->sprite = "wall", a->size = {4.f, 0.5f};
  auto* b = f.Add<SpriteRenderer>("B", {2, 0});
  b->sprite = "wall";  // natural size: one quad
  f.world->Bring(std::vector<Object*>{&cam->object(), &a->object(), &b->object()});

  const auto q = World();
  // Two shadows (nine pieces each), then the sliced wall (nine) and the plain one (one).
  ASSERT_EQ(q.size(), 9u + 9u + 9u + 1u);
  // Quads 0 to 17 are the shadows, 18 to 26 the sliced wall and 27 the plain one. With both
  // shadows ahead of both walls, no shadow can darken a neighbouring wall.
  for (size_t i = 0; i < 18; ++i) EXPECT_TRUE(UvInside(q[i].first, R("shadow"))) << i;
  for (size_t i = 18; i < 28; ++i) EXPECT_TRUE(UvInside(q[i].first, R("wall"))) << i;
  // The sliced wall spans 4 x 0.5 units and its corners keep 10 px of a 96 px unit.
  float x0 = 1e9f, x1 = -1e9f;
  for (size_t i = 18; i < 27; ++i) x0 = std::min(x0, q[i].x0), x1 = std::max(x1, q[i].x1);
  EXPECT_NEAR(x1 - x0, 4.f * 96.f, 0.01f);
  // Quad 18 is a corner and 19 the middle piece beside it. The wall is 4 x 96 = 384 px wide, so
  // with two 10 px corners the middle is 384 - 20 = 364 px.
  EXPECT_NEAR(q[18].x1 - q[18].x0, 10.f, 0.01f);
  EXPECT_NEAR(q[19].x1 - q[19].x0, 4.f * 96.f - 20.f, 0.01f);
}

TEST_F(FrameBuilderTest, SortingOrderThenDepthThenCreation) {
  Camera* cam = f.Add<Camera>("Cam", {0, 0, -10});
  struct Case {
    const char* name;
    int order;
    float z;
  };
  // Expected back to front: far, near (same order, by depth), first, second (by creation),
  // top (highest order) — whatever the creation order.
  const Case cases[] = {
      {"top", 5, 0.f}, {"first", 1, 0.f}, {"second", 1, 0.f}, {"near", 0, 0.f}, {"far", 0, 2.f}};
  // The roots go in with "top" first and "far" last, nearly the reverse of the expected drawing
  // order, so drawing by creation alone would fail.
  std::vector<Object*> roots{&cam->object()};
  std::vector<SpriteRenderer*> srs;
  for (const Case& c : cases) {
    auto* sr = f.Add<SpriteRenderer>(c.name, {0, 0, c.z});
    sr->sprite = "player_rest";
    sr->sortingOrder = c.order;
    // Each sprite tinted by its index, to tell them apart in the list.
    sr->color = {1.f, 1.f, 1.f, (srs.size() + 1) / 10.f};
    srs.push_back(sr);
    roots.push_back(&sr->object());
  }
  f.world->Bring(roots);
  const auto q = World();
  ASSERT_EQ(q.size(), 5u);
  std::vector<int> drawn;
  // Turns the alpha byte back into an index. The sprite at index 4 has alpha 0.5, about 128 of
  // 255; 128 / 25.5 is about 5.02, which rounds to 5, and less 1 gives 4.
  for (const auto& box : q) drawn.push_back(static_cast<int>(box.first.a / 25.5f + 0.5f) - 1);
  // These are indices into cases: far, near, first, second, top. With the camera at z = -10, far
  // at z = 2 is 12 units away and near is 10.
  EXPECT_EQ(drawn, (std::vector<int>{4, 3, 1, 2, 0}));
}

TEST_F(FrameBuilderTest, BackgroundTilesAtItsOwnSizeAndBarsCoverTheSides) {
  Camera* cam = f.Add<Camera>("Cam", {0, 0, -10});
  auto* bg = f.Add<SpriteRenderer>("Background", {0, 0, 1});
  bg->sprite = "background", bg->size = {20.f, 11.25f};
  f.world->Bring(std::vector<Object*>{&cam->object(), &bg->object()});

  // 2-unit tiles: 10 across, 6 up with the top row cut to 1.25 units.
  DrawList list;
  builder.AddWorld(*f.world, 1920, 1080, false, list);
  auto q = Quads(list);
  ASSERT_EQ(q.size(), 2u + 60u);  // no bars on a 16:9 screen
  // The last quad belongs to the cut top row: 11.25 units less five full rows of 2 leaves 1.25, or
  // 120 px.
  const auto& top = q.back();
  EXPECT_NEAR(top.y1 - top.y0, 1.25f * 96.f, 0.01f);

  // On a 4:3 screen the view is 1440 x 810 in the middle and black bars fill the rest.
  list.Clear();
  // The view keeps its 16:9 shape, so a width of 1440 gives a height of 810. The 270 px left over
  // are split into two bars of 135, above and below.
  builder.AddWorld(*f.world, 1440, 1080, false, list);
  q = Quads(list);
  ASSERT_EQ(q.size(), 2u + 60u + 2u);
  // The bars come last in the list, so they are drawn over any part of the world that reaches
  // outside the view.
  for (size_t i = q.size() - 2; i < q.size(); ++i) {
    EXPECT_EQ(q[i].first.r + q[i].first.g + q[i].first.b, 0);
    EXPECT_NEAR(q[i].x1 - q[i].x0, 1440.f, 0.01f);
    EXPECT_NEAR(q[i].y1 - q[i].y0, 135.f, 0.01f);
  }
}

TEST_F(FrameBuilderTest, LaserIsOneQuadAlongTheLineAndHiddenWhenSwitchedOff) {
  Camera* cam = f.Add<Camera>("Cam", {0, 0, -10});
  auto* line = f.Add<LineRenderer>("Laser");
  line->positions = {{-5, 0, 0}, {5, 0, 0}};
  line->width = 0.1f;
  line->color = {1, 0, 0, 1};
  f.world->Bring(std::vector<Object*>{&cam->object(), &line->object()});
  auto q = World();
  ASSERT_EQ(q.size(), 1u);
  // The line is 10 units long and 0.1 wide, so at 96 px a unit it is 960 by 9.6 px.
  EXPECT_NEAR(q[0].x1 - q[0].x0, 960.f, 0.01f);
  EXPECT_NEAR(q[0].y1 - q[0].y0, 9.6f, 0.01f);
  EXPECT_TRUE(UvInside(q[0].first, R("laser")));
  line->enabled = false;
  // World builds a new list on each call, so the switch shows at once without running a frame.
  EXPECT_TRUE(World().empty());
}

TEST_F(FrameBuilderTest, ButtonImageShowsItsState) {
  Object* canvas = f.world->NewObject("Canvas");
  canvas->AddComponent<Canvas>();
  Object* bo = f.world->NewObject("Button", canvas);
  bo->AddComponent<RectElement>()->size = {300, 100};
  Image* img = bo->AddComponent<Image>();
  img->sprite = "button";
  Button* button = bo->AddComponent<Button>();
  button->disabledSprite = "button_disabled";
  f.world->Bring(canvas);

  // Starts from an empty list each time, so the counts belong to one state of the button and do
  // not add up.
  auto draw = [&] {
    DrawList list;
    builder.AddUi(*f.world, 1920, 1080, list);
    return Quads(list);
  };
  const auto normal = draw();
  ASSERT_EQ(normal.size(), 9u);  // a 9-slice
  EXPECT_TRUE(UvInside(normal[0].first, R("button")));
  // Quad 4 is the middle of the nine pieces. Full red here means the normal state leaves the
  // sprite's colour untinted.
  EXPECT_EQ(normal[4].first.r, 255);
  button->interactable = false;
  const auto disabled = draw();
  ASSERT_EQ(disabled.size(), 9u);
  EXPECT_TRUE(UvInside(disabled[0].first, R("button_disabled")));
  EXPECT_EQ(disabled[4].first.a, 128);  // the disabled tint's half alpha
  // Hiding the image is enough to draw nothing, though the Button on the same object is still
  // enabled.
  img->enabled = false;
  EXPECT_TRUE(draw().empty());
}

TEST_F(FrameBuilderTest, TextScalesWithTheScreenAndWraps) {
  Object* canvas = f.world->NewObject("Canvas");
  canvas->AddComponent<Canvas>();
  Object* to = f.world->NewObject("Label", canvas);
  to->AddComponent<RectElement>()->size = {1000, 200};
  Text* text = to->AddComponent<Text>();
  text->text = "HI";
  text->fontSize = 100;
  f.world->Bring(canvas);

  auto glyphHeights = [&](int w, int h) {
    DrawList list;
    builder.AddUi(*f.world, w, h, list);
    std::vector<float> hs;
    for (const auto& q : Quads(list)) {
      // Glyph quads carry a text flag of 1, while sprite quads carry 0; the advert test below
      // tells them apart the same way.
      EXPECT_EQ(q.first.text, 1.f);
      hs.push_back(q.y1 - q.y0);
    }
    return hs;
  };
  const auto big = glyphHeights(1920, 1080), small = glyphHeights(960, 540);
  ASSERT_EQ(big.size(), 2u);
  ASSERT_EQ(small.size(), 2u);
  // The second screen is half the first in both directions, so the same letter must come out half
  // as high.
  EXPECT_NEAR(big[0], small[0] * 2.f, 0.01f);

  const Font& font = GameArt().font;
  // The line is one pixel wider than "one two", so that pair fits without hanging on rounding,
  // while adding "three" would not.
  const auto lines = gl::LayoutLines(font, "one two three four", 40.f,
                                     font.MeasureWidth("one two", 40.f) + 1.f, true);
  EXPECT_EQ(lines, (std::vector<std::string>{"one two", "three", "four"}));
  // The width has plenty of room for both letters, so the break comes from the newline alone.
  EXPECT_EQ(gl::LayoutLines(font, "a\nb", 40.f, 1000.f, true).size(), 2u);
  // A word wider than the line stands alone rather than vanishing.
  EXPECT_EQ(gl::LayoutLines(font, "supercalifragilistic x", 40.f, 10.f, true),
            (std::vector<std::string>{"supercalifragilistic", "x"}));
}

TEST_F(FrameBuilderTest, MissingSpriteDrawsNothing) {
  Camera* cam = f.Add<Camera>("Cam", {0, 0, -10});
  auto* sr = f.Add<SpriteRenderer>("Ghost");
  sr->sprite = "no_such_sprite";
  // The camera is there so that the background quads are drawn and World can drop them. What is
  // left is what the sprite added, which is nothing.
  f.world->Bring(std::vector<Object*>{&cam->object(), &sr->object()});
  EXPECT_TRUE(World().empty());
  EXPECT_EQ(builder.Region("no_such_sprite"), nullptr);
}

TEST_F(FrameBuilderTest, AdvertCoversTheScreenAndShowsItsCloseButtonAfterTheDelay) {
  // Uses a full game host in place of the fixture's world, because the adverts are reached through
  // the SdkHub in the host's world.
  auto game = test::MakeGameHost(1);
  HeadlessHost& host = *game;
  std::string error;
  ASSERT_TRUE(host.LoadContent(&error)) << error;
  SdkHub* hub = FindSdks(host.world());
  ASSERT_NE(hub, nullptr);
  AdvertSdk& ads = hub->adverts();
  ads.Initialize([] {});
  InterstitialHandle ad;
  // The advert arrives through the callback, so ad stays empty until an Update delivers it, and
  // also if loading fails.
  ads.LoadInterstitial("house-interstitial", AdvertSdk::CreateRequest(),
                       [&](InterstitialHandle a, const AdError* e) {
                         if (!e) ad = a;
                       });
  double t = 0;
  // Update is given the running time, not a step, so t must keep growing through the rest of the
  // test. The limit of 3 ends the loop if no advert comes.
  for (; !ad && t < 3; t += 0.1) hub->Update(t);
  ASSERT_TRUE(ad) << "no advert loaded";
  ads.Show(ad);
  hub->Update(t += 0.02);
  ASSERT_TRUE(ads.Overlay().visible);

  // Quads drawn from the button sprite inside the close button's corner.
  const OverlayRect c = ads.Overlay().closeRect;
  // closeRect is in fractions of the screen, so it is scaled to pixels before being compared with
  // the quads.
  const Rect close{c.x * 1920.f, c.y * 1080.f, c.w * 1920.f, c.h * 1080.f};
  // Counts sprite quads, not glyphs, that use the button's texture and lie within the close
  // corner, give or take a pixel. The position matters, since a button sprite elsewhere in the
  // advert must not count.
  auto closeButtonQuads = [&](const std::vector<QuadBox>& quads) {
    int n = 0;
    for (const auto& q : quads)
      n += q.first.text == 0.f && UvInside(q.first, R("button")) && q.x0 >= close.x - 1 &&
           q.x1 <= close.x + close.w + 1 && q.y0 >= close.y - 1 && q.y1 <= close.y + close.h + 1;
    return n;
  };
  DrawList list;
  builder.AddOverlays(*hub, 1920, 1080, list);
  auto q = Quads(list);
  ASSERT_FALSE(q.empty());
  // The first quad spans the whole screen, so what is drawn after it lies on top of a full cover.
  EXPECT_EQ(q[0].x1 - q[0].x0, 1920.f);
  EXPECT_EQ(q[0].y1 - q[0].y0, 1080.f);
  EXPECT_GT(std::count_if(q.begin(), q.end(), [](const QuadBox& b) { return b.first.text; }), 20);
  EXPECT_EQ(closeButtonQuads(q), 0) << "a countdown, not a button, while it cannot close";

  hub->Update(t += 2.0);
  ASSERT_TRUE(ads.Overlay().closeAvailable);
  list.Clear();
  builder.AddOverlays(*hub, 1920, 1080, list);
  // Nine, because the close button is drawn as a nine-slice like other buttons.
  EXPECT_EQ(closeButtonQuads(Quads(list)), 9);
  ads.Destroy(ad);
}

}  // namespace
}  // namespace bs::windowtest
