#include "platform/physics/triangle_grid.h"

#include <cmath>

#include "platform/physics/grid_cell.h"

namespace wr::physics {

namespace {
// Cells of about two triangles each, no finer than this and at most kMaxCellsPerSide a side.
constexpr btScalar kMinCell = 0.5f;
constexpr int kMaxCellsPerSide = 512;
}  // namespace

TriangleGrid::TriangleGrid(std::vector<btVector3> corners) : corners_(std::move(corners)) {
  corners_.resize(corners_.size() / 3 * 3);
  const int triangles = triangleCount();
  seen_.assign(static_cast<std::size_t>(triangles), 0);
  planes_.reserve(static_cast<std::size_t>(triangles));
  for (int t = 0; t < triangles; ++t) {
    const btVector3* v = triangle(t);
    const btVector3 n = (v[1] - v[0]).cross(v[2] - v[0]);
    planes_.push_back({n, v[0].dot(n)});
  }
  btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), high = -low;
  for (const btVector3& v : corners_) {
    low.setMin(v);
    high.setMax(v);
  }
  if (triangles == 0) low = high = btVector3(0, 0, 0);
  const btScalar width = high.x() - low.x(), depth = high.z() - low.z();
  const btScalar perCell = std::sqrt(std::max(width * depth, btScalar(1e-6)) / std::max(1, triangles / 2));
  cell_ = std::max({kMinCell, perCell, width / kMaxCellsPerSide, depth / kMaxCellsPerSide});
  x0_ = low.x();
  z0_ = low.z();
  columns_ = std::clamp(static_cast<int>(std::ceil(width / cell_)), 1, kMaxCellsPerSide);
  rows_ = std::clamp(static_cast<int>(std::ceil(depth / cell_)), 1, kMaxCellsPerSide);

  // Two passes: count each cell's triangles, then file them, in ascending index per cell.
  cellStart_.assign(static_cast<std::size_t>(columns_) * rows_ + 1, 0);
  auto forEachCellOf = [&](int t, auto&& g) {
    const btVector3* v = triangle(t);
    const btScalar xl = std::min({v[0].x(), v[1].x(), v[2].x()}), xh = std::max({v[0].x(), v[1].x(), v[2].x()});
    const btScalar zl = std::min({v[0].z(), v[1].z(), v[2].z()}), zh = std::max({v[0].z(), v[1].z(), v[2].z()});
    for (int r = row(zl); r <= row(zh); ++r)
      for (int c = column(xl); c <= column(xh); ++c) g(r * columns_ + c);
  };
  for (int t = 0; t < triangles; ++t) forEachCellOf(t, [&](int cell) { ++cellStart_[cell + 1]; });
  for (std::size_t i = 1; i < cellStart_.size(); ++i) cellStart_[i] += cellStart_[i - 1];
  cellTriangles_.assign(static_cast<std::size_t>(cellStart_.back()), 0);
  std::vector<int> filled(cellStart_.begin(), cellStart_.end() - 1);
  for (int t = 0; t < triangles; ++t) forEachCellOf(t, [&](int cell) { cellTriangles_[filled[cell]++] = t; });
}

int TriangleGrid::column(btScalar x) const { return gridCell(x, x0_, cell_, columns_); }

int TriangleGrid::row(btScalar z) const { return gridCell(z, z0_, cell_, rows_); }

}  // namespace wr::physics
