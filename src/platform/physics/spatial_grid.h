#pragma once
// A uniform grid over the ground plane (x and z) of the physics objects' bounds, for rays and
// trigger queries: a query visits only the cells its box covers, so a car's sensor ray costs the
// same whether 8 or 200 cars drive elsewhere on the level. Roads are flat, so height is left to
// the bounds test that follows. Objects wider than a few cells (a road sheet, a yard's ground)
// are kept in a list of their own that every query visits. An object outside the grid's extent
// is filed in its edge cells, and a query outside it looks there, so nothing is ever missed.
//
// The visiting order is fixed by the order objects were added (cell by cell, the last added
// first within a cell, the wide ones before all): the same scene gives the same order, and ties
// between equal hits are decided the same way every run. Each object is visited once per query.
// Once its lists have room, filling and querying allocate nothing.
#include <cstdint>
#include <vector>

#include <LinearMath/btVector3.h>

class btCollisionObject;

namespace wr::physics {

class SpatialGrid {
 public:
  SpatialGrid() : heads_(1, -1) {}
  // Empties the grid and lays its cells over low..high (x and z), cells of at least minCell
  // metres and at most maxCellsPerSide a side.
  void reset(const btVector3& low, const btVector3& high, float minCell, int maxCellsPerSide);
  // Empties the grid, keeping its layout.
  void clear();
  // Files an object under its bounds.
  void add(const btCollisionObject* object, const btVector3& low, const btVector3& high);
  // Calls f(object, low, high) with its bounds as filed, for every object filed where the box
  // low..high (x and z) reaches, each once; stops early when f returns false. Returns false when
  // it stopped early.
  template <class F> bool forEachNear(const btVector3& low, const btVector3& high, F&& f) const;

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    btVector3 low, high;  // kept here, so that a query reads no object it then passes by
    const btCollisionObject* object;
    mutable std::uint32_t seen;  // the query that last visited it
  };
  struct Node {
    int entry;
    int next;  // the next node of the same cell, or -1
  };
  int column(float x) const;
  int row(float z) const;
  std::uint32_t nextQuery() const;

  float x0_ = 0, z0_ = 0, cell_ = 1;
  int columns_ = 1, rows_ = 1;
  std::vector<Entry> entries_;
  std::vector<Node> nodes_;
  std::vector<int> heads_;    // per cell, its first node or -1
  std::vector<int> touched_;  // the cells that hold nodes, to empty them without a full sweep
  std::vector<int> wide_;     // entries too wide for cells
  mutable std::uint32_t query_ = 0;
};

template <class F> bool SpatialGrid::forEachNear(const btVector3& low, const btVector3& high, F&& f) const {
  const std::uint32_t q = nextQuery();
  for (int e : wide_) {
    const Entry& entry = entries_[e];
    entry.seen = q;
    if (!f(entry.object, entry.low, entry.high)) return false;
  }
  const int c0 = column(low.x()), c1 = column(high.x()), r0 = row(low.z()), r1 = row(high.z());
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      for (int n = heads_[r * columns_ + c]; n >= 0; n = nodes_[n].next) {
        const Entry& entry = entries_[nodes_[n].entry];
        if (entry.seen == q) continue;
        entry.seen = q;
        if (!f(entry.object, entry.low, entry.high)) return false;
      }
  return true;
}

}  // namespace wr::physics
