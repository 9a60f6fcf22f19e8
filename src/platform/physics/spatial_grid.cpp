#include "platform/physics/spatial_grid.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/grid_cell.h"

namespace wr::physics {

namespace {
// An object over more cells than this goes to the wide list.
constexpr int kWideCells = 1024;
}  // namespace

void SpatialGrid::reset(const btVector3& low, const btVector3& high, float minCell, int maxCellsPerSide) {
  clear();
  const float width = std::max(0.0f, high.x() - low.x()), depth = std::max(0.0f, high.z() - low.z());
  cell_ = std::max({minCell, width / maxCellsPerSide, depth / maxCellsPerSide, 1e-3f});
  x0_ = low.x();
  z0_ = low.z();
  columns_ = std::clamp(static_cast<int>(std::ceil(width / cell_)), 1, maxCellsPerSide);
  rows_ = std::clamp(static_cast<int>(std::ceil(depth / cell_)), 1, maxCellsPerSide);
  heads_.assign(static_cast<std::size_t>(columns_) * rows_, -1);
}

void SpatialGrid::clear() {
  for (int cell : touched_) heads_[cell] = -1;
  touched_.clear();
  nodes_.clear();
  entries_.clear();
  wide_.clear();
}

int SpatialGrid::column(float x) const { return gridCell(x, x0_, cell_, columns_); }

int SpatialGrid::row(float z) const { return gridCell(z, z0_, cell_, rows_); }

void SpatialGrid::add(const btCollisionObject* object, const btVector3& low, const btVector3& high) {
  const int entry = static_cast<int>(entries_.size());
  entries_.push_back({low, high, object, 0});
  const int c0 = column(low.x()), c1 = column(high.x()), r0 = row(low.z()), r1 = row(high.z());
  if ((c1 - c0 + 1) * (r1 - r0 + 1) > kWideCells) {
    wide_.push_back(entry);
    return;
  }
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const int cell = r * columns_ + c;
      if (heads_[cell] < 0) touched_.push_back(cell);
      nodes_.push_back({entry, heads_[cell]});
      heads_[cell] = static_cast<int>(nodes_.size()) - 1;
    }
}

std::uint32_t SpatialGrid::nextQuery() const {
  if (++query_ == 0) {  // wrapped: no entry may look visited by the new query
    for (const Entry& e : entries_) e.seen = 0;
    query_ = 1;
  }
  return query_;
}

}  // namespace wr::physics
