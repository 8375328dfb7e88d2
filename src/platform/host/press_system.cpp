/*
 * Converts points between screen and world, and passes a pointer press to the object under it.
 * Both conversions ask the main camera first and otherwise compute the same letterboxed default
 * view, so there one undoes the other. The press hook uses only the first collider the physics
 * query returns, which is why the sort key is installed along with it.
 */
#include "platform/host/press_system.h"

#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/viewport.h"
#include "platform/ui/ui_system.h"

namespace bs {
namespace {

constexpr float kDefaultHalfHeight = 5.625f;

Vec2 FallbackCentre(World& world) {
  Object* o = world.FindWithTag("MainCamera");
  return o ? o->Position().XY() : Vec2{};
}

}  // namespace

Vec2 ScreenToWorld(World& world, Vec2 s) {
  const PointerState& p = world.pointer();
  if (Camera* cam = MainCamera(world))
    return cam->ScreenToWorldPoint(s, p.screenWidth, p.screenHeight).XY();
  const Rect vp = LetterboxViewport(p.screenWidth, p.screenHeight);
  const Vec2 c = FallbackCentre(world);
  // An empty viewport would make the divisions below divide by zero, so the centre is returned.
  if (vp.w <= 0.f || vp.h <= 0.f) return c;
  // Across the viewport u and v run from -1 to 1. At x = 960 in a 1280 wide viewport starting at
  // 0, u is 0.5, which is 5 units right of the centre.
  const float u = (s.x - vp.x) / vp.w * 2.f - 1.f;
  const float v = (s.y - vp.y) / vp.h * 2.f - 1.f;
  return {c.x + u * kDefaultHalfHeight * kViewAspect, c.y + v * kDefaultHalfHeight};
}

Vec2 WorldToScreen(World& world, Vec2 w) {
  const PointerState& p = world.pointer();
  if (Camera* cam = MainCamera(world))
    return cam->WorldToScreenPoint(Vec3(w), p.screenWidth, p.screenHeight).XY();
  const Rect vp = LetterboxViewport(p.screenWidth, p.screenHeight);
  const Vec2 c = FallbackCentre(world);
  const float u = (w.x - c.x) / (kDefaultHalfHeight * kViewAspect);
  const float v = (w.y - c.y) / kDefaultHalfHeight;
  return {vp.x + (u + 1.f) * 0.5f * vp.w, vp.y + (v + 1.f) * 0.5f * vp.h};
}

void InstallPressSystem(World& world) {
  // A finger presses what it sees: the collider whose own sprite is drawn on top.
  world.physics().sortKey = [](const Object& o) {
    const SpriteRenderer* s = o.GetComponent<SpriteRenderer>();
    // An object without a sprite ranks level with sprites of order 0.
    return s ? s->sortingOrder : 0;
  };
  world.pressSystem = [](World& w) {
    if (!w.pointer().pressedThisFrame || PointerOverControl(w)) return;
    const Vec2 at = ScreenToWorld(w, w.pointer().screenPosition);
    std::vector<Collider*> under = w.physics().OverlapPoint(at);
    if (under.empty()) return;
    Object& o = under.front()->object();
    // A hook may add components; the ones added now wait for the next press.
    const size_t n = o.components().size();
    // The size is read again on each pass because a hook may also shrink the list.
    for (size_t i = 0; i < n && i < o.components().size(); ++i) {
      Component* c = o.components()[i].get();
      if (c->Overrides(kHookPress) && c->Started() && c->IsLive()) c->OnPress();
    }
  };
}

}  // namespace bs
