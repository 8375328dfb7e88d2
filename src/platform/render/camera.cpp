/*
 * Converts between screen pixels and world points and picks the main camera. Both directions pass
 * through coordinates that run from -1 to 1 across the letterboxed viewport, then scale by the
 * camera's half extents and apply its object's rotation and position, or their inverse.
 */
#include "platform/render/camera.h"

#include "platform/core/world.h"

namespace bs {

Vec3 Camera::ScreenToWorldPoint(Vec2 screenPixels, int screenW, int screenH) const {
  const Object& o = object();
  const Rect vp = LetterboxViewport(screenW, screenH);
  // An empty viewport would divide by zero below, so the camera's own position is returned.
  if (vp.w <= 0.f || vp.h <= 0.f) return {o.Position().x, o.Position().y, 0.f};
  // With a viewport starting at x = 100 and 800 wide, pixel 300 gives u = -0.5, halfway from the
  // centre to the left edge.
  const float u = (screenPixels.x - vp.x) / vp.w * 2.f - 1.f;
  const float v = (screenPixels.y - vp.y) / vp.h * 2.f - 1.f;
  const Vec3 offset = o.Rotation() * Vec3{u * HalfWidth(), v * HalfHeight(), 0.f};
  const Vec3 p = o.Position();
  return {p.x + offset.x, p.y + offset.y, 0.f};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screenPixels) const {
  const PointerState& ptr = world().pointer();
  return ScreenToWorldPoint(screenPixels, ptr.screenWidth, ptr.screenHeight);
}

Vec3 Camera::WorldToScreenPoint(Vec3 worldPoint, int screenW, int screenH) const {
  const Object& o = object();
  const Rect vp = LetterboxViewport(screenW, screenH);
  const Vec3 local = o.Rotation().Inverse() * (worldPoint - o.Position());
  const float u = HalfWidth() > 0.f ? local.x / HalfWidth() : 0.f;
  const float v = HalfHeight() > 0.f ? local.y / HalfHeight() : 0.f;
  return {vp.x + (u + 1.f) * 0.5f * vp.w, vp.y + (v + 1.f) * 0.5f * vp.h, worldPoint.z};
}

// An enabled camera on the tagged object wins; otherwise the first enabled one found is used, and
// null means there is none.
Camera* MainCamera(World& world) {
  if (Object* tagged = world.FindWithTag("MainCamera"))
    for (Camera* c : tagged->GetComponents<Camera>())
      if (c->enabled) return c;
  for (Camera* c : world.FindAllOfType<Camera>())
    if (c->enabled) return c;
  return nullptr;
}

}  // namespace bs
