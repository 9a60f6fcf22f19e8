// The grid that rays and trigger queries find their objects in: every object whose cells a
// query's box reaches is visited once, wherever it lies (outside the grid's extent or over the
// whole of it), in an order fixed by the filing, and a query can stop early.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <string>
#include <vector>

#include "platform/physics/spatial_grid.h"

namespace wr::physics {
namespace {

struct Filed {
  const char* name;
  btVector3 low, high;
};

TEST(SpatialGrid, AQueryVisitsEachObjectItsBoxReachesOnceWhereverTheObjectLies) {
  // Over 0..80 m, 8 m cells.
  const Filed filed[] = {
      {"crate", {10, 0, 10}, {11, 1, 11}},
      {"barrier", {0, 0, 30}, {40, 1, 31}},        // across five cells: visited once all the same
      {"yard", {-500, -1, -500}, {500, 0, 500}},   // wider than any cell list: visited by every query
      {"far west", {-200, 0, 10}, {-199, 1, 11}},  // beyond the extent: filed at its edge
      {"far north", {40, 0, 300}, {41, 1, 301}},
  };
  std::vector<btCollisionObject> objects(std::size(filed));
  SpatialGrid grid;
  grid.reset({0, 0, 0}, {80, 0, 80}, 8, 512);
  for (std::size_t i = 0; i < std::size(filed); ++i) grid.add(&objects[i], filed[i].low, filed[i].high);

  auto visited = [&](const btVector3& low, const btVector3& high) {
    std::string names;
    grid.forEachNear(low, high, [&](const btCollisionObject* o, const btVector3&, const btVector3&) {
      names += std::string(names.empty() ? "" : ",") + filed[o - objects.data()].name;
      return true;
    });
    return names;
  };
  struct Case {
    const char* query;
    btVector3 low, high;
    const char* expected;
  } cases[] = {
      {"a point by the crate", {10.5f, 0, 10.5f}, {10.5f, 0, 10.5f}, "yard,crate"},
      {"along the whole barrier", {-5, 0, 29}, {45, 0, 32}, "yard,barrier"},
      {"the barrier's far end alone", {38, 0, 30}, {39, 0, 30}, "yard,barrier"},
      {"far west of the grid", {-300, 0, 5}, {-150, 0, 15}, "yard,far west"},
      {"north, beyond the grid", {35, 0, 200}, {45, 0, 400}, "yard,far north"},
      {"an empty corner", {70, 0, 70}, {75, 0, 75}, "yard"},
  };
  for (const Case& c : cases) EXPECT_EQ(visited(c.low, c.high), c.expected) << c.query;
  EXPECT_EQ(visited({-5, 0, 5}, {45, 0, 35}), "yard,far west,crate,barrier")
      << "the wide first, then cell by cell, row by row";
  EXPECT_EQ(visited({-5, 0, 5}, {45, 0, 35}), "yard,far west,crate,barrier") << "the same order a second time";

  int calls = 0;
  EXPECT_FALSE(
      grid.forEachNear({-1000, 0, -1000}, {1000, 0, 1000},
                       [&](const btCollisionObject*, const btVector3&, const btVector3&) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2) << "stops at the first false";

  grid.clear();
  EXPECT_EQ(visited({-1000, 0, -1000}, {1000, 0, 1000}), "") << "cleared";
}

}  // namespace
}  // namespace wr::physics
