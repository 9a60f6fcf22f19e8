#include "platform/physics/spatial_grid.h"

#include <algorithm>
#include <cmath>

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

int SpatialGrid::column(float x) const {
  const float c = std::floor((x - x0_) / cell_);
  if (!(c >= 0)) return 0;  // NaN too
  return c >= columns_ ? columns_ - 1 : static_cast<int>(c);
}

int SpatialGrid::row(float z) const {
  const float r = std::floor((z - z0_) / cell_);
  if (!(r >= 0)) return 0;
  return r >= rows_ ? rows_ - 1 : static_cast<int>(r);
}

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
