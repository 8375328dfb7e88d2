#pragma once
#include "platform/math/vec.h"

namespace bs {

struct Quat {
  float x = 0.f, y = 0.f, z = 0.f, w = 1.f;

  static Quat Identity() { return {}; }
  static Quat AngleAxis(float degrees, Vec3 axis);
  static Quat FromZ(float degrees) { return AngleAxis(degrees, {0.f, 0.f, 1.f}); }
  // Shortest rotation turning direction `from` onto `to`.
  static Quat FromToRotation(Vec3 from, Vec3 to);
  // Spherical interpolation along the shorter arc; t is clamped to [0, 1].
  static Quat Slerp(Quat a, Quat b, float t);

  Quat operator*(Quat o) const;
  Vec3 operator*(Vec3 v) const;
  bool operator==(const Quat&) const = default;
  Quat Inverse() const { return {-x, -y, -z, w}; }
  Quat Normalized() const;
  // Angle about z in degrees, in [0, 360) like a scene editor shows it.
  float ZDegrees() const;
  Vec3 Up() const { return *this * Vec3{0.f, 1.f, 0.f}; }
};

float Dot(Quat a, Quat b);

}  // namespace bs
