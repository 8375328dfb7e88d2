#pragma once
// The float sine, cosine, arc cosine and arc tangent the simulation uses. The C
// libraries' float versions differ in their last bits (glibc's even between CPUs,
// musl's in the browser build), and over a level's frames one bit grows into a
// different bounce. Each is the double function rounded once to float: both
// libraries' double versions are within an ulp of the exact value, so the rounded
// results agree except on the rare input whose value lies within a double ulp of
// a float halfway point.
#include <cmath>

namespace bs {

inline float Sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
inline float Cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
inline float Atan2(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
// Through the arc tangent: 1 - c and 1 + c are exact in double, and so is their
// product, so only the square root (exact to the half ulp everywhere) and atan2 round.
inline float Acos(float c) {
  const double d = c;
  if (!(d >= -1.0 && d <= 1.0)) return std::nanf("");
  return static_cast<float>(std::atan2(std::sqrt((1.0 - d) * (1.0 + d)), d));
}

}  // namespace bs
