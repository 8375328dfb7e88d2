/*
 * Implements planar stepping and quaternion rotations, with separate branches for inputs where the
 * general formula would divide by zero or lose its axis.
 */
#include <algorithm>
#include <cmath>

#include "platform/math/quat.h"
#include "platform/math/vec.h"

namespace bs {

Vec3 MoveTowards2D(Vec3 current, Vec3 target, float maxDistance) {
  float dx = target.x - current.x;
  float dy = target.y - current.y;
  float sq = dx * dx + dy * dy;
  // Zero distance must be caught here because d divides below. A negative maxDistance skips the
  // snap and steps away from the target.
  if (sq == 0.f || (maxDistance >= 0.f && sq <= maxDistance * maxDistance)) {
    return {target.x, target.y, 0.f};
  }
  float d = std::sqrt(sq);
  return {current.x + dx / d * maxDistance, current.y + dy / d * maxDistance, 0.f};
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.Normalized();
  float half = degrees * kDeg2Rad * 0.5f;
  float s = Sin(half);
  return Quat{n.x * s, n.y * s, n.z * s, Cos(half)};
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.Normalized();
  Vec3 b = to.Normalized();
  if (a.SqrLength() == 0.f || b.SqrLength() == 0.f) return Identity();
  float d = Dot(a, b);
  if (d >= 1.f - 1e-6f) return Identity();
  if (d <= -1.f + 1e-6f) {
    // Opposite directions: any perpendicular axis gives the shortest turn.
    Vec3 axis = Cross({1.f, 0.f, 0.f}, a);
    // When `a` lies along x the first cross product is zero, so y takes over.
    if (axis.SqrLength() < 1e-6f) axis = Cross({0.f, 1.f, 0.f}, a);
    return AngleAxis(180.f, axis);
  }
  Vec3 c = Cross(a, b);
  // Normalizing halves the angle: for a 90 degree turn c has length 1 and d is 0, giving w =
  // 0.707, the cosine of 45 degrees.
  return Quat{c.x, c.y, c.z, 1.f + d}.Normalized();
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
  t = std::clamp(t, 0.f, 1.f);
  float cosom = Dot(a, b);
  if (cosom < 0.f) {
    cosom = -cosom;
    b = {-b.x, -b.y, -b.z, -b.w};
  }
  float s0, s1;
  // Nearly equal rotations blend linearly, since sinom would be a divisor close to zero.
  if (cosom > 0.9995f) {
    s0 = 1.f - t;
    s1 = t;
  } else {
    float omega = Acos(cosom);
    float sinom = Sin(omega);
    s0 = Sin((1.f - t) * omega) / sinom;
    s1 = Sin(t * omega) / sinom;
  }
  return Quat{s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w}
      .Normalized();
}

float Quat::ZDegrees() const {
  // Angle of the rotated x axis in the x-y plane.
  Vec3 r = *this * Vec3{1.f, 0.f, 0.f};
  float deg = Atan2(r.y, r.x) * kRad2Deg;
  if (deg < 0.f) deg += 360.f;
  // A tiny negative angle plus 360 can round to exactly 360, which becomes 0 here.
  if (deg >= 360.f) deg -= 360.f;
  return deg;
}

}  // namespace bs
