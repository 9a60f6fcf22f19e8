#pragma once
// The one place where the game's frame meets Bullet's. The game uses +Y up, +Z forward, +X right
// with glm's right-handed maths (a positive rotation about +Y turns +Z towards +X); Bullet's
// frame has the same handedness and Y up, so the conversion is a change of types only. Should
// either side ever change (Z-up Bullet, a mirrored game axis), only this file changes.
#include <btBulletDynamicsCommon.h>

#include "platform/math.h"

namespace wr::bt {

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 toVec3(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Vec3& position, const Quat& rotation) {
  return btTransform(toBt(rotation), toBt(position));
}

// Gravity of the game's world, m/s^2 (Bullet's own default is -10).
inline const btVector3 kGravity(0, -9.81f, 0);

}  // namespace wr::bt
