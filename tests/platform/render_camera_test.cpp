/*
 * Checks pixel-to-world conversion, its inverse and the choice of main camera on Camera components
 * living in a World. The fixture registers the render components first, then builds the world from
 * that registry, and MakeCamera adds objects to it. Pixel cases go out to world space and back, so
 * both conversions must agree.
 */
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/render/camera.h"
#include "platform/render/register_render.h"
#include "support/test_services.h"

namespace bs {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() {
    RegisterRenderComponents(reg);
    world = std::make_unique<World>(reg, svc.Bundle());
  }
  Camera* MakeCamera(const std::string& name, Vec3 at, const std::string& tag = "Untagged") {
    Object* o = world->NewObject(name);
    o->tag = tag;
    o->SetLocalPosition(at);
    auto* c = o->AddComponent<Camera>();
    // Tag, position and component are set before the object enters the world.
    world->Bring(o);
    return c;
  }
  test::TestServices svc;
  Registry reg;
  // Declared last, so it is destroyed first, while the registry and services it was built from
  // still exist.
  std::unique_ptr<World> world;
};

struct ScreenCase {
  const char* what;
  int w, h;
  Vec2 pixel;
  Vec2 expected;  // world, camera at (0, 0) with the default 5.625 half-height
};

TEST_F(CameraTest, ScreenToWorldThroughTheLetterboxedView) {
  Camera* cam = MakeCamera("Main Camera", {0, 0, -10});
  // The view is 11.25 units high, so 1080 px give 96 px per unit. On the 2400 px screen pixel 0
  // lies 1200 px left of centre: 1200 / 96 = 12.5 units.
  const ScreenCase cases[] = {
      {"centre", 1920, 1080, {960, 540}, {0, 0}},
      {"bottom-left", 1920, 1080, {0, 0}, {-10, -5.625f}},
      {"top-right", 1920, 1080, {1920, 1080}, {10, 5.625f}},
      {"half-size screen", 960, 540, {240, 135}, {-5, -2.8125f}},
      // 2400x1080 is wider than 16:9: bars of 240 px left and right.
      {"wide: left edge of the view", 2400, 1080, {240, 0}, {-10, -5.625f}},
      {"wide: left bar continues the scale", 2400, 1080, {0, 540}, {-12.5f, 0}},
      // 1920x1440 is taller: bars of 180 px top and bottom.
      {"tall: bottom edge of the view", 1920, 1440, {960, 180}, {0, -5.625f}},
      {"tall: top edge of the view", 1920, 1440, {1920, 1260}, {10, 5.625f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Vec3 p = cam->ScreenToWorldPoint(c.pixel, c.w, c.h);
    EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
    EXPECT_EQ(p.z, 0.f);
    Vec3 back = cam->WorldToScreenPoint({p.x, p.y, 0}, c.w, c.h);
    EXPECT_NEAR(back.x, c.pixel.x, 1e-2f);
    EXPECT_NEAR(back.y, c.pixel.y, 1e-2f);
  }
}

TEST_F(CameraTest, FollowsItsObjectAndSize) {
  Camera* cam = MakeCamera("Main Camera", {3, -2, -10});
  cam->orthographicSize = 2.f;
  Vec3 centre = cam->ScreenToWorldPoint({960, 540}, 1920, 1080);
  EXPECT_FLOAT_EQ(centre.x, 3.f);
  EXPECT_FLOAT_EQ(centre.y, -2.f);
  Vec3 corner = cam->ScreenToWorldPoint({1920, 1080}, 1920, 1080);
  // Half-width is 2 * 16 / 9 = 3.556, so x is about 6.556; y is -2 + 2 = 0.
  EXPECT_NEAR(corner.x, 3.f + 2.f * 16.f / 9.f, 1e-5f);
  EXPECT_NEAR(corner.y, 0.f, 1e-5f);
}

TEST_F(CameraTest, MainCameraPrefersTheTaggedObject) {
  Camera* first = MakeCamera("Overlay Camera", {});
  EXPECT_EQ(MainCamera(*world), first);
  Camera* tagged = MakeCamera("Main Camera", {}, "MainCamera");
  EXPECT_EQ(MainCamera(*world), tagged);
  // An inactive object loses its claim even with the tag, and the choice falls back to the
  // untagged camera.
  tagged->object().SetActive(false);
  EXPECT_EQ(MainCamera(*world), first);
}

}  // namespace
}  // namespace bs
