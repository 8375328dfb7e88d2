#pragma once
#include <cmath>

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

inline float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Here rather than in math.cpp so placement code inlines them; floats compute the same either
// way (no contraction, no fast math).
inline Quat Quat::operator*(Quat o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

inline Quat Quat::Normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  if (l < 1e-12f) return Identity();
  return {x / l, y / l, z / l, w / l};
}

inline Vec3 Quat::operator*(Vec3 v) const {
  Vec3 q{x, y, z};
  Vec3 t = Cross(q, v) * 2.f;
  return v + t * w + Cross(q, t);
}

}  // namespace bs
