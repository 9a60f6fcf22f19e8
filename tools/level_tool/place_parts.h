#pragma once
// What building a place and placing its scenery share: the pieces of a scene object in the shape
// of the checked-in files, and the place's layout (its roads and the ground kept clear for the
// player) that everything standing on it must keep off.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "level_tool/level_builder.h"
#include "level_tool/road_geometry.h"

namespace wr::level {

constexpr double kBarrierGap = 0.3;  // from the road's edge to the barrier's centre

Json vec(std::initializer_list<double> v);
Json colorOr(const Json& j, const char* key, std::initializer_list<double> fallback);
Json object(const std::string& name);
Json boxRenderer(double sx, double sy, double sz, const Json& color, bool shadows = true);
Json boxCollider(double sx, double sy, double sz, bool trigger);

struct Rect {
  double x0, z0, x1, z1;
  bool contains(Vec2d p, double margin) const {
    return p.x > std::min(x0, x1) - margin && p.x < std::max(x0, x1) + margin && p.z > std::min(z0, z1) - margin &&
           p.z < std::max(z0, z1) + margin;
  }
};

struct Road {
  std::string name;
  double width = 8;
  CentreLine line;
  Json description;  // the road as its file describes it
};

struct PlaceLayout {
  std::string file;  // the description's, for messages
  std::vector<Rect> keepClear;
  std::vector<Road> roads;

  std::string where(const std::string& what) const { return file + ": " + what; }
  // Fails when `p` (with `margin` metres round it) lies on kept-clear ground or off the ground.
  void checkClear(Vec2d p, double margin, const std::string& what) const;
};

}  // namespace wr::level
