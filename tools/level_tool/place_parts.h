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
  int lanesForward = 1, lanesBackward = 1;  // lanes in the order of its points, and against it
};

// Where roads meet or cross: a square of road (its pad) round the point they share.
struct Junction {
  std::string name;
  Vec2d at;
  double room = 0;   // half the side of its pad, metres
  double yaw = 0;    // its pad turns with its first arm
  double limit = 0;  // speed limit of a brake zone over it and its approaches; 0 for none
  // Whether `p` lies on the pad, or within `margin` metres of it (inside it, for a negative one).
  bool contains(Vec2d p, double margin) const;
};

struct PlaceLayout {
  std::string file;  // the description's, for messages
  std::vector<Rect> keepClear;
  std::vector<Road> roads;
  std::vector<Junction> junctions;

  std::string where(const std::string& what) const { return file + ": " + what; }
  // Fails when `p` (with `margin` metres round it) lies on kept-clear ground or off the ground.
  void checkClear(Vec2d p, double margin, const std::string& what) const;
};

}  // namespace wr::level
