#pragma once
// The triangles of a mesh collider filed in a uniform grid over its own ground plane (x and z of
// the shape's frame), for rays and overlap tests: a wheel's ray or a car's shell visits the few
// triangles of the cells it reaches, where Bullet's triangle tree walks down from the root for
// each query. Roads are meshes laid out over the ground, so height is left to the tests that
// follow.
//
// Triangles are visited in a fixed order (cell by cell, in ascending index within a cell), each
// once per query, so that ties between equal hits are decided the same way every run. Queries
// allocate nothing.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <LinearMath/btVector3.h>

namespace wr::physics {

class TriangleGrid {
 public:
  // Files the triangles (three corners each, in the shape's frame).
  explicit TriangleGrid(std::vector<btVector3> corners);

  int triangleCount() const { return static_cast<int>(corners_.size() / 3); }
  // The three corners of triangle i.
  const btVector3* triangle(int i) const { return &corners_[static_cast<std::size_t>(i) * 3]; }
  // Triangle i's plane as Bullet's triangle tests work it out: the unnormalised normal
  // (v1 - v0) x (v2 - v0) and its offset v0 . normal. Kept, not worked out per query.
  const btVector3& normal(int i) const { return planes_[static_cast<std::size_t>(i)].normal; }
  btScalar offset(int i) const { return planes_[static_cast<std::size_t>(i)].offset; }

  // Calls f(index, corners) for every triangle filed where the box low..high (x and z) reaches,
  // each once; stops early when f returns false.
  template <class F> void forEachNear(const btVector3& low, const btVector3& high, F&& f) const;

 private:
  int column(btScalar x) const;
  int row(btScalar z) const;

  struct Plane {
    btVector3 normal;
    btScalar offset;
  };
  std::vector<btVector3> corners_;
  std::vector<Plane> planes_;
  btScalar x0_ = 0, z0_ = 0, cell_ = 1;
  int columns_ = 1, rows_ = 1;
  std::vector<int> cellStart_;  // per cell, where its triangles begin in cellTriangles_ (one more at the end)
  std::vector<int> cellTriangles_;
  mutable std::vector<std::uint32_t> seen_;  // per triangle, the query that last visited it
  mutable std::uint32_t query_ = 0;
};

template <class F> void TriangleGrid::forEachNear(const btVector3& low, const btVector3& high, F&& f) const {
  if (++query_ == 0) {  // wrapped: no triangle may look visited by the new query
    std::fill(seen_.begin(), seen_.end(), 0u);
    query_ = 1;
  }
  const int c0 = column(low.x()), c1 = column(high.x()), r0 = row(low.z()), r1 = row(high.z());
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const int cell = r * columns_ + c;
      for (int k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const int t = cellTriangles_[k];
        if (seen_[t] == query_) continue;
        seen_[t] = query_;
        if (!f(t, triangle(t))) return;
      }
    }
}

}  // namespace wr::physics
