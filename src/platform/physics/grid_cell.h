#pragma once
// The cell along one side of a uniform grid that holds a coordinate, for the physics world's
// grids: a coordinate off the grid, or NaN, falls in the nearest edge cell.
#include <cmath>

namespace wr::physics {

inline int gridCell(float v, float origin, float cellSize, int cells) {
  const float c = std::floor((v - origin) / cellSize);
  if (!(c >= 0)) return 0;  // NaN too
  return c >= cells ? cells - 1 : static_cast<int>(c);
}

}  // namespace wr::physics
