#include "level_tool/level_builder.h"

#include <algorithm>
#include <cmath>

#include "level_tool/grounding.h"
#include "level_tool/place_parts.h"
#include "level_tool/road_geometry.h"
#include "level_tool/road_network.h"
#include "level_tool/scenery_placement.h"

namespace wr::level {

namespace {

constexpr double kBarrierThickness = 0.4;
constexpr double kBarrierHeight = 0.9;
constexpr double kVolumeMargin = 0.8;   // the road volume reaches past the barriers
constexpr double kSurfaceHeight = 0.03;
constexpr double kBrakeApproach = 20;   // metres of straight before a curve inside its brake zone
constexpr double kBrakeArcShare = 0.5;  // share of the curve inside its brake zone
constexpr double kGiveWayDepth = 6;     // metres of a give-way line along its road: a car's length and some
constexpr double kGiveWayClear = 3;     // metres past the pad's edge that must be clear of moving vehicles
constexpr double kBrakeZoneGap = 10;    // metres of road at least between two brake zones
// Height of the road volume's sheet: every traffic template's shell cuts through it.
const double kVolumeHeights[] = {0.6};

// A box standing on the ground between two points of the plane.
Json segmentBox(const std::string& name, Vec2d a, Vec2d b, double y, double width, double height, double overlap) {
  Json o = object(name);
  const Vec2d mid = (a + b) * 0.5;
  o["position"] = vec({mid.x, y, mid.z});
  o["rotation"] = vec({0, yawOf(b - a), 0});
  // The box is centred between the points, so the overlap lengthens both ends equally: 0.6 adds
  // 0.3 m at each, which covers the wedge that opens between two boxes at a bend. The key is a
  // note for finish and must not reach the scene.
  o["size_"] = vec({width, height, distance(a, b) + overlap});
  return o;
}

// Turns the temporary "size_" of a segment box into its renderer (and collider).
Json finish(Json o, const Json& color, bool collider, bool trigger, bool shadows = true) {
  const Json s = o["size_"];
  o.erase("size_");
  Json comps = Json::array();
  if (collider) comps.push_back(boxCollider(s[0], s[1], s[2], trigger));
  // A null colour gives an object without a renderer, which can still carry its collider.
  if (!color.is_null()) comps.push_back(boxRenderer(s[0], s[1], s[2], color, shadows));
  o["components"] = comps;
  return o;
}

Road readRoad(const Json& r, const std::vector<Junction>& junctions, const std::string& file) {
  const std::string name = r.at("name");
  std::vector<Corner> corners;
  for (const Json& p : r.at("points")) {
    Corner c;
    if (p.is_string()) {
      // A junction's name: the road runs straight through it.
      auto j = std::find_if(junctions.begin(), junctions.end(),
                            [&](const Junction& k) { return k.name == p.get<std::string>(); });
      if (j == junctions.end()) throw LevelError(file + ": road " + name + ": no junction " + p.get<std::string>());
      c.at = j->at;
      corners.push_back(c);
      continue;
    }
    if (!p.is_array() || p.size() < 2 || p.size() > 4)
      throw LevelError(file + ": road " + name + ": a point is [x, z, radius, limit] or a junction's name");
    c.at = {p[0].get<double>(), p[1].get<double>()};
    if (p.size() > 2) c.radius = p[2];
    if (p.size() > 3) c.limit = p[3];
    corners.push_back(c);
  }
  try {
    Road road{name, r.value("width", 8.0), CentreLine(corners, r.value("closed", true), file + ": road " + name), r};
    if (r.contains("lanes")) {
      road.lanesForward = r["lanes"].at(0);
      road.lanesBackward = r["lanes"].at(1);
      if (road.lanesForward < 0 || road.lanesBackward < 0 || road.lanesForward + road.lanesBackward < 1)
        throw LevelError(file + ": road " + name + ": lanes is [ahead, back], one lane at least");
    }
    return road;
  } catch (const RoadShapeError& e) {
    throw LevelError(e.what());
  }
}

// A line beside the centre line at `offset` metres to the right (negative: left).
std::vector<Vec2d> offsetLine(const std::vector<RoadPoint>& pts, double offset) {
  std::vector<Vec2d> out;
  out.reserve(pts.size());
  for (const RoadPoint& p : pts) out.push_back(p.at + rightOf(p.yaw) * offset);
  return out;
}

// Triangle strips between two side lines, at every volume height, added to a mesh.
void addRibbon(Json& vertices, Json& triangles, const std::vector<Vec2d>& left, const std::vector<Vec2d>& right, bool closed) {
  const int n = static_cast<int>(left.size());
  for (double h : kVolumeHeights) {
    // The mesh already holds the ribbons of earlier roads, so this one's indices start after their
    // vertices.
    const int base = static_cast<int>(vertices.size());
    for (int i = 0; i < n; ++i) {
      vertices.push_back(vec({left[i].x, h, left[i].z}));
      vertices.push_back(vec({right[i].x, h, right[i].z}));
    }
    const int quads = closed ? n : n - 1;
    for (int i = 0; i < quads; ++i) {
      // For the first quad a and b are left and right 0 and 1, c and d the next pair 2 and 3,
      // giving triangles 0 2 1 and 1 2 3, both wound the same way. On a closed road the last quad
      // wraps round to the first pair.
      const int a = base + 2 * i, b = a + 1;
      const int c = base + 2 * ((i + 1) % n), d = c + 1;
      for (int v : {a, c, b, b, c, d}) triangles.push_back(v);
    }
  }
}

Json meshVolume(const std::string& name, const std::string& tag, int layer, Json vertices, Json triangles) {
  Json o = object(name);
  o["tag"] = tag;
  o["layer"] = layer;
  Json c;
  c["type"] = "MeshCollider";
  c["isTrigger"] = true;
  c["vertices"] = std::move(vertices);
  c["triangles"] = std::move(triangles);
  o["components"] = Json::array({c});
  return o;
}

// Boxes along a side line; each joins two neighbouring points.
void addChain(Json& into, const std::string& prefix, const std::vector<Vec2d>& line, bool closed, double y,
              double width, double height, const Json& color, bool collider, const std::string& tag, double overlap,
              int* counter = nullptr) {
  const int n = static_cast<int>(line.size());
  const int segments = closed ? n : n - 1;
  // Neighbouring points on a straight make one box.
  int start = 0;
  int ownCount = 0;
  int& count = counter ? *counter : ownCount;
  auto emit = [&](int from, int to) {
    Json o = segmentBox(prefix + std::to_string(count++), line[from], line[to % n], y, width, height, overlap);
    if (!tag.empty()) o["tag"] = tag;
    into.push_back(finish(o, color, collider, false));
  };
  for (int i = 1; i <= segments; ++i) {
    const Vec2d a = line[start], b = line[(i - 1) % n], c = line[i % n];
    const Vec2d d1 = b - a, d2 = c - b;
    const bool first = (i - 1) == start;
    const double cross = d1.x * d2.z - d1.z * d2.x;
    const double l1 = std::hypot(d1.x, d1.z), l2 = std::hypot(d2.x, d2.z);
    const bool inLine = !first && l1 > 0 && l2 > 0 && std::abs(cross) / (l1 * l2) < 1e-4 && (d1.x * d2.x + d1.z * d2.z) > 0;
    if (!first && !inLine) {
      emit(start, i - 1);
      start = i - 1;
    }
  }
  emit(start, segments);
}

// The runs of a side line that lie off every junction's pad (and `margin` round it): a barrier
// or a kerb stops where another road comes in.
std::vector<std::vector<Vec2d>> runsOffJunctions(const std::vector<Vec2d>& line, bool closed,
                                                 const std::vector<Junction>& junctions, double margin, bool& whole) {
  const int n = static_cast<int>(line.size());
  std::vector<bool> off(n, true);
  for (int i = 0; i < n; ++i)
    for (const Junction& j : junctions)
      if (j.contains(line[i], margin)) off[i] = false;
  whole = std::all_of(off.begin(), off.end(), [](bool b) { return b; });
  std::vector<std::vector<Vec2d>> runs;
  if (whole) {
    runs.push_back(line);
    return runs;
  }
  // Start a loop's walk just after a point on a pad, so no run is cut at the seam.
  int first = 0;
  if (closed)
    while (off[first]) ++first;
  std::vector<Vec2d> run;
  const int total = closed ? n + 1 : n;
  for (int k = 0; k < total; ++k) {
    const int i = (first + k) % n;
    if (off[i]) {
      run.push_back(line[i]);
    } else {
      if (run.size() >= 2) runs.push_back(run);
      run.clear();
    }
  }
  if (run.size() >= 2) runs.push_back(run);
  return runs;
}

struct Builder {
  const Json& desc;
  const BuildSettings& settings;
  PlaceLayout layout;
  std::string place;

  std::string where(const std::string& what) const { return layout.where(what); }
  void checkClear(Vec2d p, double margin, const std::string& what) const { layout.checkClear(p, margin, what); }

  Json build() {
    place = desc.at("name");
    for (const Json& r : desc.value("keepClear", Json::array())) layout.keepClear.push_back({r[0], r[1], r[2], r[3]});
    for (const Json& j : desc.value("junctions", Json::array())) {
      Junction junction;
      junction.name = j.at("name");
      junction.at = {j.at("at")[0].get<double>(), j.at("at")[1].get<double>()};
      junction.limit = j.value("limit", 0.0);
      layout.junctions.push_back(junction);
    }
    for (const Json& r : desc.value("roads", Json::array()))
      layout.roads.push_back(readRoad(r, layout.junctions, layout.file));
    std::vector<Rect> noTraffic;
    for (const Json& r : desc.value("noTraffic", Json::array())) noTraffic.push_back({r[0], r[1], r[2], r[3]});
    const RoadNetwork network(layout, noTraffic);

    Json root = object(place);
    Json surfaces = Json::array(), barriers = Json::array(), zones = Json::array(), paths = Json::array(),
         cars = Json::array();
    Json roadVerts = Json::array(), roadTris = Json::array();
    for (const Road& road : layout.roads) {
      const bool closed = road.line.closed();
      const auto pts = road.line.sample(road.width, 6);
      const double half = road.width / 2;
      for (const RoadPoint& p : pts) checkClear(p.at, half + kVolumeMargin, "road " + road.name);

      // Surface: one box per straight, short ones round the curves.
      const Json surface = colorOr(road.description, "surface", {0.33, 0.33, 0.36});
      addChain(surfaces, road.name + "Surface", offsetLine(pts, 0), closed, kSurfaceHeight / 2, road.width, kSurfaceHeight,
               surface, false, "", 0.6);
      if (road.description.value("markings", false)) addMarkings(surfaces, road);

      const std::string sides = road.description.value("barriers", "both");
      const Json barrier = colorOr(road.description, "barrier", {0.85, 0.2, 0.12});
      const double off = half + kBarrierGap;
      // Where the road names stretches that need barriers (a bridge), only there.
      std::vector<Rect> barrierAt;
      for (const Json& r : road.description.value("barrierAt", Json::array()))
        barrierAt.push_back({r[0], r[1], r[2], r[3]});
      auto barrierSide = [&](const std::string& prefix, double offset) {
        bool whole = false;
        int counter = 0;
        for (const auto& run : runsOffJunctions(offsetLine(pts, offset), closed, layout.junctions, 0.5, whole)) {
          std::vector<std::vector<Vec2d>> pieces(1);
          for (const Vec2d& p : run) {
            const bool wanted = barrierAt.empty() || std::any_of(barrierAt.begin(), barrierAt.end(),
                                                                 [&](const Rect& r) { return r.contains(p, 0); });
            if (wanted) pieces.back().push_back(p);
            else if (!pieces.back().empty()) pieces.emplace_back();
          }
          for (const auto& piece : pieces)
            if (piece.size() >= 2)
              addChain(barriers, prefix, piece, closed && whole && barrierAt.empty(), kBarrierHeight / 2,
                       kBarrierThickness, kBarrierHeight, barrier, true, "CircuitBarrier", 0.15, &counter);
        }
      };
      if (sides == "both" || sides == "left") barrierSide(road.name + "BarrierL", -off);
      if (sides == "both" || sides == "right") barrierSide(road.name + "BarrierR", off);
      if (sides != "both" && sides != "left" && sides != "right" && sides != "none")
        throw LevelError(where("road " + road.name + ": barriers is both, left, right or none"));

      // The volume needs no more points than its curves do: every triangle a car's shell
      // touches costs a contact test each step.
      const auto coarse = road.line.sample(1e9, 10);
      const double edge = half + kVolumeMargin;
      addRibbon(roadVerts, roadTris, offsetLine(coarse, -edge), offsetLine(coarse, edge), closed);

      addBrakeZones(zones, road);
      if (road.description.contains("traffic")) addTraffic(paths, cars, road);
    }
    for (const Junction& j : layout.junctions) addJunction(surfaces, zones, roadVerts, roadTris, j);
    for (const Json& j : desc.value("junctions", Json::array())) addGiveWayLines(zones, j);
    for (std::size_t k = 0; k < noTraffic.size(); ++k) zones.push_back(keepOut(noTraffic[k], k));
    for (const Json& t : desc.value("traffic", Json::array())) {
      const Route route = network.route(t.at("name"), t.at("via"), t.value("lane", Json(0)), true,
                                        settings.waypointSpacing, settings.lookAhead, false);
      addRouteTraffic(paths, cars, route, t);
    }
    Json playerRoute;
    if (desc.contains("player")) playerRoute = addPlayerRoute(network, desc["player"]);

    Json children = Json::array();
    if (desc.contains("ground")) children.push_back(ground(desc["ground"]));
    auto group = [&](const std::string& name, Json items) {
      if (items.empty()) return;
      Json g = object(name);
      g["children"] = std::move(items);
      children.push_back(std::move(g));
    };
    group("Roads", surfaces);
    group("Barriers", barriers);
    if (!layout.roads.empty()) children.push_back(meshVolume("RoadVolume", "Circuit", settings.volumeLayer, roadVerts, roadTris));
    group("BrakeZones", zones);
    group("Paths", paths);
    group("Traffic", cars);
    if (!playerRoute.is_null()) {
      children.push_back(playerRoute["route"]);
      children.push_back(playerRoute["frameA"]);
      children.push_back(playerRoute["frameB"]);
    }
    group("Scenery", SceneryPlacement(layout).place(desc.value("scenery", Json::array())));
    root["children"] = children;
    const std::string fault = groundingFault(root);
    if (!fault.empty()) throw LevelError(where(fault));
    return root;
  }

  void addMarkings(Json& into, const Road& road) {
    int k = 0;
    for (const Piece& p : road.line.pieces()) {
      if (p.radius > 0 || p.length < 8) continue;
      for (double u = 3; u + 3 <= p.length - 2; u += 8) {
        const Vec2d a = p.from + forwardOf(p.startYaw) * u, b = p.from + forwardOf(p.startYaw) * (u + 3);
        if (std::any_of(layout.junctions.begin(), layout.junctions.end(),
                        [&](const Junction& j) { return j.contains(a, 1) || j.contains(b, 1); }))
          continue;
        into.push_back(finish(segmentBox(road.name + "Dash" + std::to_string(k++), a, b, kSurfaceHeight + 0.005, 0.18, 0.01, 0),
                              vec({0.92, 0.92, 0.85}), false, false, false));
      }
    }
  }

  // One trigger box along the approach to each curve that names a limit, reaching most of the
  // way round it, so that a car enters the zone once and leaves it as the road straightens.
  void addBrakeZones(Json& into, const Road& road) {
    const auto& corners = road.line.corners();
    // A car entering one zone before it has left another takes the second limit and then, on
    // leaving the first, the full top speed: zones keep well apart along the road.
    std::vector<std::pair<double, double>> spans;  // along the centre line, with the corner
    // Runs parallel to spans and holds the corner each one belongs to, for the error message.
    std::vector<int> which;
    {
      double start = 0;
      for (const Piece& piece : road.line.pieces()) {
        if (piece.corner >= 0 && corners[piece.corner].limit > 0) {
          // A curve of 30 m that starts 100 m along the road gives a zone from 80 to 115.
          spans.push_back({start - kBrakeApproach, start + piece.length * kBrakeArcShare});
          which.push_back(piece.corner);
        }
        start += piece.length;
      }
      const double length = road.line.length();
      for (std::size_t k = 0; k < spans.size(); ++k) {
        const std::size_t next = (k + 1) % spans.size();
        // A single zone has no neighbour to keep away from.
        if (next == k) break;
        double gap = spans[next].first - spans[k].second;
        // From the last zone to the first the count passes the start of the line. On a road of 400
        // m, a zone ending at 380 and one beginning at 10 are 10 - 380 + 400 = 30 m apart.
        if (next == 0) gap += length;
        if (gap < kBrakeZoneGap)
          throw LevelError(where("road " + road.name + ": the brake zones of points " + std::to_string(which[k]) + " and " +
                                 std::to_string(which[next]) + " come within " + std::to_string(static_cast<int>(kBrakeZoneGap)) +
                                 " m of each other"));
      }
    }
    for (int i = 0; i < static_cast<int>(corners.size()); ++i) {
      if (corners[i].limit <= 0) continue;
      const Piece* arc = road.line.arcOf(i);
      // Without a curve there is no arc to lay the zone along, so the limit is refused instead of
      // being dropped silently.
      if (!arc) throw LevelError(where("road " + road.name + ": a brake limit on point " + std::to_string(i) + ", which has no curve"));
      const double yaw = arc->startYaw;
      const Vec2d fwd = forwardOf(yaw), right = rightOf(yaw);
      // The box's extent along the approach and across it, measured from the start of the curve
      // and widened by each point that cover is given.
      double a0 = 1e9, a1 = -1e9, l0 = 1e9, l1 = -1e9;
      auto cover = [&](Vec2d centre, double pointYaw) {
        // Both edges of the road count, so the box takes in its full width where the road turns
        // away from the approach.
        for (double side : {-1.0, 1.0}) {
          const Vec2d q = centre + rightOf(pointYaw) * (side * road.width / 2) - arc->from;
          const double along = q.x * fwd.x + q.z * fwd.z, lat = q.x * right.x + q.z * right.z;
          a0 = std::min(a0, along), a1 = std::max(a1, along), l0 = std::min(l0, lat), l1 = std::max(l1, lat);
        }
      };
      // This one point takes in the whole approach, since the road up to the curve is straight.
      cover(arc->from - fwd * kBrakeApproach, yaw);
      for (int k = 0; k <= 10; ++k) {
        const double u = arc->length * kBrakeArcShare * k / 10;
        // Arc length over radius is the angle in radians. On a quarter circle of radius 20, half
        // the arc is 15.7 m and turns the heading by 45 degrees, with the sign of the turn.
        const double py = arc->startYaw + arc->turn * (u / arc->radius) * 180 / M_PI;
        // The curve's centre lies on the inner side, so the road is found by going outwards from
        // it. The sign of turn makes the same line serve both directions.
        cover(arc->centre - rightOf(py) * (arc->radius * arc->turn), py);
      }
      const Vec2d mid = arc->from + fwd * ((a0 + a1) / 2) + right * ((l0 + l1) / 2);
      Json z = object(road.name + "BrakeZone" + std::to_string(i));
      z["tag"] = "BrakeZone";
      z["layer"] = settings.volumeLayer;
      // Half the box's height of 3, so the zone reaches from the ground up to 3 m.
      z["position"] = vec({mid.x, 1.5, mid.z});
      z["rotation"] = vec({0, yaw, 0});
      Json limiter;
      limiter["type"] = "MaxSpeedLimiter";
      limiter["maxSpeedLimit"] = corners[i].limit;
      z["components"] = Json::array({boxCollider(l1 - l0, 3, a1 - a0, true), limiter});
      into.push_back(z);
    }
  }

  // Each car gets its own path, the road's loop starting with the first waypoint ahead of it:
  // a car sets off forwards wherever it stands, and a respawn before its first position save
  // (which puts it back at its start, heading for waypoint 0) sends it the right way. On a
  // curve the waypoints lie outside the centre line by as much as a car that turns to the next
  // one at `lookAhead` cuts inside it.
  void addTraffic(Json& paths, Json& cars, const Road& road) {
    if (!road.line.closed()) throw LevelError(where("road " + road.name + ": traffic needs a closed loop"));
    const Json& t = road.description.at("traffic");
    const int count = t.value("count", 0);
    const std::vector<std::string> prefabs = trafficPrefabs(t, settings.prefabs);
    const double L = settings.lookAhead;
    const std::vector<RoadPoint> nodes = road.line.sample(settings.waypointSpacing, 30);
    std::vector<Vec2d> at;
    for (const RoadPoint& p : nodes) {
      const double out = p.radius > 0 ? std::sqrt(p.radius * p.radius + L * L) - p.radius : 0;
      at.push_back(p.at - rightOf(p.yaw) * (out * p.turn));
    }
    const double length = road.line.length();
    for (int c = 0; c < count; ++c) {
      const double s = length * (c + 0.5) / count;
      const RoadPoint p = road.line.at(s);
      const std::string name = road.name + "Car" + std::to_string(c + 1);
      std::size_t first = 0;
      while (first < nodes.size() && nodes[first].along < s + L + 1) ++first;
      const Json* lineColor = road.description.contains("barrier") ? &road.description["barrier"] : nullptr;
      addCar(paths, cars, name, at, first, lineColor, prefabs[c % prefabs.size()], p.at, p.yaw,
             t.value("maxSpeed", 50.0), t);
    }
  }

  static std::vector<std::string> trafficPrefabs(const Json& t, const std::vector<std::string>& fallback) {
    std::vector<std::string> prefabs;
    for (const Json& p : t.value("prefabs", Json::array())) prefabs.push_back(p);
    return prefabs.empty() ? fallback : prefabs;
  }

  // One traffic car and the path of its own it follows: `loop` from waypoint `first` round to
  // the one before it, drawn in `lineColor` when given.
  void addCar(Json& paths, Json& cars, const std::string& name, const std::vector<Vec2d>& loop, std::size_t first,
              const Json* lineColor, const std::string& prefab, Vec2d at, double yaw, double maxSpeed, const Json& t) {
    Json path = object(name + "Path");
    Json pathComp;
    pathComp["type"] = "Path";
    if (lineColor) pathComp["lineColor"] = *lineColor;
    path["components"] = Json::array({pathComp});
    Json wps = Json::array();
    for (std::size_t k = 0; k < loop.size(); ++k) {
      const Vec2d w = loop[(first + k) % loop.size()];
      Json o = object("W" + std::to_string(k));
      o["position"] = vec({w.x, settings.carHeight, w.z});
      wps.push_back(o);
    }
    path["children"] = wps;
    paths.push_back(path);

    Json car;
    car["prefab"] = prefab;
    car["name"] = name;
    car["position"] = vec({at.x, settings.carHeight, at.z});
    car["rotation"] = vec({0, yaw, 0});
    Json engine;
    engine["component"] = "CarPropEngine";
    engine["path"] = settings.referenceRoot + "Paths/" + name + "Path";
    engine["maxSpeed"] = maxSpeed;
    // The templates' long side rays would see both barriers of a road at once and hold the
    // wheels straight; these reach a metre and a half short of them from the road's middle.
    engine["sensorLength"] = t.value("sensorLength", settings.sensorLength);
    car["overrides"] = Json::array({engine});
    cars.push_back(car);
  }

  // A junction's pad: road surface and road volume over the square where its roads meet, and a
  // brake zone over it and its approaches when it names a limit.
  void addJunction(Json& surfaces, Json& zones, Json& verts, Json& tris, const Junction& j) {
    const Vec2d f = forwardOf(j.yaw), r = rightOf(j.yaw);
    Json pad = object(j.name + "Pad");
    pad["position"] = vec({j.at.x, kSurfaceHeight / 2, j.at.z});
    pad["rotation"] = vec({0, j.yaw, 0});
    pad["size_"] = vec({2 * j.room, kSurfaceHeight, 2 * j.room});
    const Road* first = nullptr;
    for (const Road& road : layout.roads)
      if (!first && distance(road.line.at(project(road.line, j.at).along).at, j.at) < 0.75) first = &road;
    surfaces.push_back(
        finish(pad, colorOr(first ? first->description : desc, "surface", {0.33, 0.33, 0.36}), false, false));
    const double e = j.room + kVolumeMargin;
    const std::vector<Vec2d> left = {j.at - f * e - r * e, j.at + f * e - r * e};
    const std::vector<Vec2d> right = {j.at - f * e + r * e, j.at + f * e + r * e};
    addRibbon(verts, tris, left, right, false);
    if (j.limit <= 0) return;
    Json z = object(j.name + "BrakeZone");
    z["tag"] = "BrakeZone";
    z["layer"] = settings.volumeLayer;
    z["position"] = vec({j.at.x, 1.5, j.at.z});
    z["rotation"] = vec({0, j.yaw, 0});
    Json limiter;
    limiter["type"] = "MaxSpeedLimiter";
    limiter["maxSpeedLimit"] = j.limit;
    const double side = 2 * (j.room + kJunctionApproach);
    z["components"] = Json::array({boxCollider(side, 3, side, true), limiter});
    zones.push_back(z);
  }

  // A give-way line on each approach of each road the junction names in "giveWay": a trigger over
  // that way's lanes, its far edge at the pad, holding a traffic car there while the crossing is
  // busy. The roads without lines have the right of way.
  void addGiveWayLines(Json& into, const Json& description) {
    const Junction& j = *std::find_if(layout.junctions.begin(), layout.junctions.end(),
                                      [&](const Junction& k) { return k.name == description.at("name"); });
    for (const Json& name : description.value("giveWay", Json::array())) {
      auto road = std::find_if(layout.roads.begin(), layout.roads.end(),
                               [&](const Road& r) { return r.name == name.get<std::string>(); });
      const Projection on = road == layout.roads.end() ? Projection{} : project(road->line, j.at);
      if (on.distance > 0.75)
        throw LevelError(where("junction " + j.name + ": road " + name.get<std::string>() + " gives way there but does not run through it"));
      const double length = road->line.length(), laneWidth = road->width / (road->lanesForward + road->lanesBackward);
      const bool closed = road->line.closed();
      // Coming along the road's points, and against them.
      for (const bool forward : {true, false}) {
        if (!closed && (forward ? on.along < 1e-6 : on.along > length - 1e-6)) continue;
        const double heading = forward ? road->line.at(on.along - 1e-3).yaw : std::remainder(road->line.at(on.along + 1e-3).yaw + 180, 360.0);
        const int lanes = forward ? road->lanesForward : road->lanesBackward;
        const double lateral = road->width / 2 - lanes * laneWidth / 2;  // right of the centre line
        const Vec2d fwd = forwardOf(heading), right = rightOf(heading);
        const double back = j.room + kGiveWayDepth / 2;
        const Vec2d mid = j.at - fwd * back + right * lateral;
        Json z = object(j.name + "GiveWay" + road->name + (forward ? "A" : "B"));
        z["layer"] = settings.volumeLayer;
        z["position"] = vec({mid.x, 1.5, mid.z});
        z["rotation"] = vec({0, heading, 0});
        Json line;
        line["type"] = "GiveWayZone";
        line["crossingOffset"] = vec({-lateral, 0, back});
        line["clearRadius"] = j.room + kGiveWayClear;
        z["components"] = Json::array({boxCollider(lanes * laneWidth, 3, kGiveWayDepth, true), line});
        into.push_back(z);
      }
    }
  }

  // Ground kept free of traffic (the yard): a car that strays onto it is put back on its road.
  Json keepOut(const Rect& r, std::size_t k) {
    Json z = object("TrafficKeepOut" + std::to_string(k + 1));
    z["layer"] = settings.volumeLayer;
    z["position"] = vec({(r.x0 + r.x1) / 2, 1.5, (r.z0 + r.z1) / 2});
    Json keep;
    keep["type"] = "TrafficKeepOut";
    z["components"] = Json::array({boxCollider(std::abs(r.x1 - r.x0), 3, std::abs(r.z1 - r.z0), true), keep});
    return z;
  }

  // The cars of a route through the network, spread evenly along it, each on a path of its own
  // that starts with the first waypoint ahead of it (as on a road's own loop). Their top speeds
  // take the route's "speeds" in turn, so that faster cars catch slower ones up.
  void addRouteTraffic(Json& paths, Json& cars, const Route& route, const Json& t) {
    const int count = t.value("count", 0);
    const std::vector<std::string> prefabs = trafficPrefabs(t, settings.prefabs);
    std::vector<double> speeds;
    for (const Json& v : t.value("speeds", Json::array())) speeds.push_back(v);
    if (speeds.empty()) speeds.push_back(t.value("maxSpeed", 50.0));
    const double length = route.length();
    const std::vector<double>& along = route.waypointAlong;
    for (int c = 0; c < count; ++c) {
      const double s = length * (c + 0.5) / count;
      double yaw = 0;
      const Vec2d p = route.at(s, &yaw);
      const std::string name = route.name + "Car" + std::to_string(c + 1);
      std::size_t first = 0;
      while (first < along.size() && along[first] < s + settings.lookAhead + 1) ++first;
      addCar(paths, cars, name, route.waypoints, first, t.contains("color") ? &t["color"] : nullptr,
             prefabs[c % prefabs.size()], p, yaw, speeds[c % speeds.size()], t);
    }
  }

  // The player's way from the start to the yard in its lane ("PlayerRoute", one object a
  // waypoint, for the autopilot and the minimap), and two markers at the corners of what the
  // minimap must show of it and of the ground kept free of traffic (the yard).
  Json addPlayerRoute(const RoadNetwork& network, const Json& player) {
    const Route route = network.route("Player", player.at("via"), player.value("lane", Json(0)), false, 8, 0, true);
    Json group = object("PlayerRoute");
    Json wps = Json::array();
    double x0 = 1e9, z0 = 1e9, x1 = -1e9, z1 = -1e9;
    for (std::size_t k = 0; k < route.waypoints.size(); ++k) {
      const Vec2d w = route.waypoints[k];
      Json o = object("W" + std::to_string(k));
      o["position"] = vec({w.x, settings.carHeight, w.z});
      wps.push_back(o);
      x0 = std::min(x0, w.x), z0 = std::min(z0, w.z), x1 = std::max(x1, w.x), z1 = std::max(z1, w.z);
    }
    group["children"] = wps;
    for (const Json& r : desc.value("noTraffic", Json::array())) {
      x0 = std::min({x0, r[0].get<double>(), r[2].get<double>()}),
      x1 = std::max({x1, r[0].get<double>(), r[2].get<double>()});
      z0 = std::min({z0, r[1].get<double>(), r[3].get<double>()}),
      z1 = std::max({z1, r[1].get<double>(), r[3].get<double>()});
    }
    Json out;
    out["route"] = group;
    out["frameA"] = object("MinimapFrameA");
    out["frameA"]["position"] = vec({x0, 0, z0});
    out["frameB"] = object("MinimapFrameB");
    out["frameB"]["position"] = vec({x1, 0, z1});
    return out;
  }

  // A place of its own (away from the race scene's ground) brings the ground it stands on.
  Json ground(const Json& size) {
    Json o = object("Ground");
    o["tag"] = "Terrain";
    Json mesh;
    mesh["type"] = "MeshCollider";
    mesh["size"] = vec({size[0], size[1]});
    mesh["tileSize"] = 20;
    Json plane = boxRenderer(size[0], 1, size[1], colorOr(desc, "groundColor", {0.3, 0.55, 0.25}), false);
    // Replaces the box mesh that boxRenderer sets.
    plane["mesh"] = 4;
    o["components"] = Json::array({mesh, plane});
    return o;
  }

};

}  // namespace

Json buildPlace(const Json& description, const BuildSettings& settings, const std::string& file) {
  try {
    Builder b{description, settings, {file, {}, {}, {}}, {}};
    return b.build();
  } catch (const Json::exception& e) {
    throw LevelError(file + ": " + e.what());
  }
}

}  // namespace wr::level
