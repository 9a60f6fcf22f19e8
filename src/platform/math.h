#pragma once
// Vector maths for the whole game, on glm, with the engine-style helpers the game's rules are
// written against. Axes: +X right, +Y up, +Z forward; angles in degrees unless a name says radians.
// Euler angles use the engine's usual order: a rotation about Z, then about X, then about Y.
#define GLM_FORCE_SILENT_WARNINGS
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace wr {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// A colour with channels 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

namespace math {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;
inline constexpr float kEpsilon = 1e-5f;

inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kRight{1, 0, 0};

// Rotation from Euler angles in degrees (Z first, then X, then Y).
Quat euler(float x, float y, float z);
inline Quat euler(const Vec3& e) { return euler(e.x, e.y, e.z); }
// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 eulerAngles(const Quat& q);

// Rotation whose forward axis points along `forward` and whose up axis leans towards `up`.
// A zero forward gives the identity; a forward parallel to `up` turns the forward axis only.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
Quat angleAxis(float degrees, const Vec3& axis);
Quat fromToRotation(const Vec3& from, const Vec3& to);

// Angle in degrees between two vectors, 0..180; 0 when either is (nearly) zero.
float angle(const Vec3& a, const Vec3& b);
float clamp01(float v);
// Linear interpolation with the fraction clamped to 0..1.
float lerp(float a, float b, float t);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);
// Where `v` lies between a and b, clamped to 0..1; 0 when a equals b.
float inverseLerp(float a, float b, float v);
// Shortest signed difference from `current` to `target`, in (-180, 180]; exactly 180 stays 180.
float deltaAngle(float current, float target);
// Angle interpolation the short way round, fraction clamped to 0..1.
float lerpAngle(float a, float b, float t);
// Rounds to the nearest integer, halves to the even neighbour (37.5 -> 38, 36.5 -> 36).
float roundHalfToEven(float v);
int roundHalfToEvenInt(float v);
// v wrapped into [0, length).
float repeat(float v, float length);
Vec3 normalizeOrZero(const Vec3& v);
Vec3 clampMagnitude(const Vec3& v, float maxLength);

}  // namespace math
}  // namespace wr
