/*
 * Builds, converts and compares rotations and angles, with interpolation helpers beside them.
 * Callers work in degrees; radians appear only around the glm and trigonometry calls. repeat does
 * the wrapping for eulerAngles and deltaAngle, and lerpAngle builds on the latter. lookRotation
 * and fromToRotation return the identity for a direction too short to normalize.
 */
#include "platform/math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

namespace wr::math {

Quat euler(float x, float y, float z) {
  // The rightmost factor acts first, which gives the Z, X, Y order.
  return angleAxis(y, kUp) * angleAxis(x, kRight) * angleAxis(z, kForward);
}

Vec3 eulerAngles(const Quat& q) {
  // R = Ry * Rx * Rz; m(r, c) reads row r, column c (glm is column-major).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  auto at = [&](int r, int c) { return m[c][r]; };
  // Element (1, 2) of R is -sin(x), hence the sign. The clamp stops rounding from pushing asin out
  // of its domain into NaN.
  const float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {  // gimbal lock: fold all yaw into y
    // With x at a quarter turn, Y and Z turn about the same line, so only their combined angle can
    // be recovered.
    y = std::atan2(-at(2, 0), at(0, 0));
    z = 0;
  }
  Vec3 e{x * kRadToDeg, y * kRadToDeg, z * kRadToDeg};
  for (int i = 0; i < 3; ++i) {
    e[i] = repeat(e[i], 360.0f);
    if (e[i] >= 359.9999f) e[i] = 0;  // keep tiny negative noise out of the top of the range
  }
  return e;
}

Quat angleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * kDegToRad, glm::normalize(axis));
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  const float len = glm::length(forward);
  if (len < kEpsilon) return Quat(1, 0, 0, 0);
  const Vec3 z = forward / len;
  Vec3 x = glm::cross(up, z);
  if (glm::length(x) < kEpsilon) return fromToRotation(kForward, z);
  x = glm::normalize(x);
  const Vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
  const Vec3 a = normalizeOrZero(from), b = normalizeOrZero(to);
  if (glm::length(a) < kEpsilon || glm::length(b) < kEpsilon) return Quat(1, 0, 0, 0);
  const float d = glm::dot(a, b);
  if (d > 0.999999f) return Quat(1, 0, 0, 0);
  // Opposite vectors leave the axis open: any perpendicular to a gives the half turn. kUp steps in
  // when a lies along kRight.
  if (d < -0.999999f) {
    Vec3 axis = glm::cross(kRight, a);
    if (glm::length(axis) < kEpsilon) axis = glm::cross(kUp, a);
    return glm::angleAxis(kPi, glm::normalize(axis));
  }
  return glm::normalize(glm::rotation(a, b));
}

float angle(const Vec3& a, const Vec3& b) {
  const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (denom < 1e-15f) return 0;
  // Rounding can push the cosine just past 1, where acos gives NaN.
  const float c = std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f);
  return std::acos(c) * kRadToDeg;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }

float inverseLerp(float a, float b, float v) {
  if (a == b) return 0;
  return clamp01((v - a) / (b - a));
}

float repeat(float v, float length) {
  // floor rounds down, so negatives wrap upward: -30 with length 360 gives -30 + 360 = 330.
  return std::clamp(v - std::floor(v / length) * length, 0.0f, length);
}

float deltaAngle(float current, float target) {
  // From 350 to 10, -340 wraps to 20; from 10 to 350, 340 becomes -20.
  float d = repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float roundHalfToEven(float v) { return std::nearbyint(v); }  // default FE_TONEAREST rounds halves to even

int roundHalfToEvenInt(float v) { return static_cast<int>(roundHalfToEven(v)); }

Vec3 normalizeOrZero(const Vec3& v) {
  const float len = glm::length(v);
  return len > kEpsilon ? v / len : Vec3(0);
}

Vec3 clampMagnitude(const Vec3& v, float maxLength) {
  const float len = glm::length(v);
  // The len > 0 test prevents a division by zero when maxLength is negative.
  return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}

}  // namespace wr::math
