/*
 * Stores a line's points by index and resolves each to world space on request; reading an index
 * outside the list gives a default point instead of failing.
 */
#include "platform/render/line_renderer.h"

#include "platform/core/object.h"

namespace bs {

void LineRenderer::SetPosition(int i, Vec3 p) {
  if (i < 0) return;
  if (static_cast<size_t>(i) >= positions.size()) positions.resize(static_cast<size_t>(i) + 1);
  positions[static_cast<size_t>(i)] = p;
}

Vec3 LineRenderer::GetPosition(int i) const {
  if (i < 0 || static_cast<size_t>(i) >= positions.size()) return {};
  return positions[static_cast<size_t>(i)];
}

Vec3 LineRenderer::WorldPoint(int i) const {
  const Vec3 p = GetPosition(i);
  return useWorldSpace ? p : object().TransformPoint(p);
}

}  // namespace bs
