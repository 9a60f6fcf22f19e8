#pragma once
// The six planes of a view-projection matrix, for leaving out what a view cannot see.
#include <algorithm>
#include <array>

#include "platform/math.h"

namespace wr {

class Frustum {
 public:
  explicit Frustum(const Mat4& m) {
    for (int i = 0; i < 3; ++i) {
      const Vec4 row(m[0][i], m[1][i], m[2][i], m[3][i]);
      const Vec4 w(m[0][3], m[1][3], m[2][3], m[3][3]);
      planes_[i * 2] = w + row;
      planes_[i * 2 + 1] = w - row;
    }
    for (Vec4& p : planes_) p /= std::max(glm::length(Vec3(p)), 1e-6f);
  }
  // Whether any of the sphere at `c` of radius `r` may be inside.
  bool sees(const Vec3& c, float r) const {
    for (const Vec4& p : planes_)
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
  }

 private:
  std::array<Vec4, 6> planes_;
};

}  // namespace wr
