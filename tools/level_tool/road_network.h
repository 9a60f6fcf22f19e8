#pragma once
// A place's roads as one network: roads (ROAD in level_builder.h, a loop or an open street with
// a width and lanes each way) meet at junctions, and routes run along them from junction to
// junction in lanes: the traffic's loops and the player's way from the start to the yard.
//
// What holds for a network that builds:
// - every junction has room: its arms (the roads through it, each way) are at least
//   kSharpestArms apart, no road bends inside it, and two junctions keep their rooms and an
//   approach apart, so each has a square of its own (its pad) that no other pad or curve touches;
// - every route keeps to the roads: each stretch between its waypoints lies on a road, its car's
//   half width inside the edges, or on a junction's pad, and never on ground kept free of
//   traffic (the yard).
// Lanes are counted from the kerb: lane 0 is the right-hand one in the direction of travel.
#include <string>
#include <vector>

#include "level_tool/place_parts.h"

namespace wr::level {

constexpr double kSharpestArms = 40;     // degrees between two arms of a junction at least
constexpr double kJunctionApproach = 8;  // metres of straight road between two junctions' pads at least

// A route through the network: the dense line its cars drive (a point every metre or so), the
// waypoints along it and whether it closes on itself.
struct Route {
  std::string name;
  bool loop = false;
  std::vector<Vec2d> line;
  std::vector<Vec2d> waypoints;
  std::vector<double> waypointAlong;  // metres along the line of each waypoint
  double length() const;
  // The point `s` metres along the line, and the heading there.
  Vec2d at(double s, double* yaw = nullptr) const;
};

class RoadNetwork {
 public:
  // Works out each junction's pad from the roads through it, and checks that it has room.
  RoadNetwork(PlaceLayout& layout, std::vector<Rect> noTraffic);

  // A route through `via` (junction names or [x, z] points on a road), in lane `lanes` from the
  // kerb (a number, or one a leg). A loop returns from its last stop to its first. Waypoints lie `spacing` apart at
  // most, closer round turns; with `lookAhead` set, pushed out round turns by as much as a car heading for its next
  // waypoint from that distance cuts inside. Fails naming the route when a stretch leaves the roads or enters ground
  // kept free of traffic (unless `mayEnterKeptFree`).
  Route route(const std::string& name, const nlohmann::ordered_json& via, const nlohmann::ordered_json& lanes,
              bool loop, double spacing, double lookAhead, bool mayEnterKeptFree) const;
  // Whether `p` lies on a road or a junction's pad, `margin` metres inside its edges.
  bool onRoad(Vec2d p, double margin) const;

 private:
  struct Stop {
    Vec2d at;
    const Junction* junction = nullptr;
    std::string label;
  };
  struct Arm {
    double yaw;
    std::string road;
  };
  std::vector<Arm> armsOf(const Junction& j) const;
  void checkRoom(std::vector<Junction>& junctions) const;
  Stop stop(const nlohmann::ordered_json& item, const std::string& route) const;

  const PlaceLayout& layout_;
  std::vector<Rect> noTraffic_;
};

// Where `p` lies along `line` (metres from its start) and how far from it.
struct Projection {
  double along = 0;
  double distance = 1e18;
};
Projection project(const CentreLine& line, Vec2d p);

}  // namespace wr::level
