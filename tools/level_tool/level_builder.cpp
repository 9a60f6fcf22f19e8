#include "level_tool/level_builder.h"

#include <algorithm>
#include <cmath>

#include "level_tool/grounding.h"
#include "level_tool/place_parts.h"
#include "level_tool/road_geometry.h"
#include "level_tool/scenery_placement.h"

namespace wr::level {

namespace {

constexpr double kBarrierThickness = 0.4;
constexpr double kBarrierHeight = 0.9;
constexpr double kVolumeMargin = 0.8;   // the road volume reaches past the barriers
constexpr double kSurfaceHeight = 0.03;
constexpr double kBrakeApproach = 20;   // metres of straight before a curve inside its brake zone
constexpr double kBrakeArcShare = 0.5;  // share of the curve inside its brake zone
constexpr double kBrakeZoneGap = 10;    // metres of road at least between two brake zones
// Height of the road volume's sheet: every traffic template's shell cuts through it.
const double kVolumeHeights[] = {0.6};

// A box standing on the ground between two points of the plane.
Json segmentBox(const std::string& name, Vec2d a, Vec2d b, double y, double width, double height, double overlap) {
  Json o = object(name);
  const Vec2d mid = (a + b) * 0.5;
  o["position"] = vec({mid.x, y, mid.z});
  o["rotation"] = vec({0, yawOf(b - a), 0});
  o["size_"] = vec({width, height, distance(a, b) + overlap});
  return o;
}

// Turns the temporary "size_" of a segment box into its renderer (and collider).
Json finish(Json o, const Json& color, bool collider, bool trigger, bool shadows = true) {
  const Json s = o["size_"];
  o.erase("size_");
  Json comps = Json::array();
  if (collider) comps.push_back(boxCollider(s[0], s[1], s[2], trigger));
  if (!color.is_null()) comps.push_back(boxRenderer(s[0], s[1], s[2], color, shadows));
  o["components"] = comps;
  return o;
}

Road readRoad(const Json& r, const std::string& file) {
  const std::string name = r.at("name");
  std::vector<Corner> corners;
  for (const Json& p : r.at("points")) {
    if (!p.is_array() || p.size() < 2 || p.size() > 4) throw LevelError(file + ": road " + name + ": a point is [x, z, radius, limit]");
    Corner c;
    c.at = {p[0].get<double>(), p[1].get<double>()};
    if (p.size() > 2) c.radius = p[2];
    if (p.size() > 3) c.limit = p[3];
    corners.push_back(c);
  }
  try {
    Road road{name, r.value("width", 8.0), CentreLine(corners, r.value("closed", true), file + ": road " + name), r};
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
    const int base = static_cast<int>(vertices.size());
    for (int i = 0; i < n; ++i) {
      vertices.push_back(vec({left[i].x, h, left[i].z}));
      vertices.push_back(vec({right[i].x, h, right[i].z}));
    }
    const int quads = closed ? n : n - 1;
    for (int i = 0; i < quads; ++i) {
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
void addChain(Json& into, const std::string& prefix, const std::vector<Vec2d>& line, bool closed, double y, double width,
              double height, const Json& color, bool collider, const std::string& tag, double overlap) {
  const int n = static_cast<int>(line.size());
  const int segments = closed ? n : n - 1;
  // Neighbouring points on a straight make one box.
  int start = 0;
  int count = 0;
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
    for (const Json& r : desc.value("roads", Json::array())) layout.roads.push_back(readRoad(r, layout.file));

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
      if (sides == "both" || sides == "left")
        addChain(barriers, road.name + "BarrierL", offsetLine(pts, -off), closed, kBarrierHeight / 2, kBarrierThickness,
                 kBarrierHeight, barrier, true, "CircuitBarrier", 0.15);
      if (sides == "both" || sides == "right")
        addChain(barriers, road.name + "BarrierR", offsetLine(pts, off), closed, kBarrierHeight / 2, kBarrierThickness,
                 kBarrierHeight, barrier, true, "CircuitBarrier", 0.15);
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
    std::vector<int> which;
    {
      double start = 0;
      for (const Piece& piece : road.line.pieces()) {
        if (piece.corner >= 0 && corners[piece.corner].limit > 0) {
          spans.push_back({start - kBrakeApproach, start + piece.length * kBrakeArcShare});
          which.push_back(piece.corner);
        }
        start += piece.length;
      }
      const double length = road.line.length();
      for (std::size_t k = 0; k < spans.size(); ++k) {
        const std::size_t next = (k + 1) % spans.size();
        if (next == k) break;
        double gap = spans[next].first - spans[k].second;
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
      if (!arc) throw LevelError(where("road " + road.name + ": a brake limit on point " + std::to_string(i) + ", which has no curve"));
      const double yaw = arc->startYaw;
      const Vec2d fwd = forwardOf(yaw), right = rightOf(yaw);
      double a0 = 1e9, a1 = -1e9, l0 = 1e9, l1 = -1e9;
      auto cover = [&](Vec2d centre, double pointYaw) {
        for (double side : {-1.0, 1.0}) {
          const Vec2d q = centre + rightOf(pointYaw) * (side * road.width / 2) - arc->from;
          const double along = q.x * fwd.x + q.z * fwd.z, lat = q.x * right.x + q.z * right.z;
          a0 = std::min(a0, along), a1 = std::max(a1, along), l0 = std::min(l0, lat), l1 = std::max(l1, lat);
        }
      };
      cover(arc->from - fwd * kBrakeApproach, yaw);
      for (int k = 0; k <= 10; ++k) {
        const double u = arc->length * kBrakeArcShare * k / 10;
        const double py = arc->startYaw + arc->turn * (u / arc->radius) * 180 / M_PI;
        cover(arc->centre - rightOf(py) * (arc->radius * arc->turn), py);
      }
      const Vec2d mid = arc->from + fwd * ((a0 + a1) / 2) + right * ((l0 + l1) / 2);
      Json z = object(road.name + "BrakeZone" + std::to_string(i));
      z["tag"] = "BrakeZone";
      z["layer"] = settings.volumeLayer;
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
    std::vector<std::string> prefabs;
    for (const Json& p : t.value("prefabs", Json::array())) prefabs.push_back(p);
    if (prefabs.empty()) prefabs = settings.prefabs;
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
      Json path = object(name + "Path");
      Json pathComp;
      pathComp["type"] = "Path";
      if (road.description.contains("barrier")) pathComp["lineColor"] = road.description["barrier"];
      path["components"] = Json::array({pathComp});
      Json wps = Json::array();
      for (std::size_t k = 0; k < nodes.size(); ++k) {
        const Vec2d w = at[(first + k) % nodes.size()];
        Json o = object("W" + std::to_string(k));
        o["position"] = vec({w.x, settings.carHeight, w.z});
        wps.push_back(o);
      }
      path["children"] = wps;
      paths.push_back(path);

      Json car;
      car["prefab"] = prefabs[c % prefabs.size()];
      car["name"] = name;
      car["position"] = vec({p.at.x, settings.carHeight, p.at.z});
      car["rotation"] = vec({0, p.yaw, 0});
      Json engine;
      engine["component"] = "CarPropEngine";
      engine["path"] = settings.referenceRoot + "Paths/" + name + "Path";
      engine["maxSpeed"] = t.value("maxSpeed", 50.0);
      // The templates' long side rays would see both barriers of a road at once and hold the
      // wheels straight; these reach a metre and a half short of them from the road's middle.
      engine["sensorLength"] = t.value("sensorLength", settings.sensorLength);
      car["overrides"] = Json::array({engine});
      cars.push_back(car);
    }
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
    plane["mesh"] = 4;
    o["components"] = Json::array({mesh, plane});
    return o;
  }

};

}  // namespace

Json buildPlace(const Json& description, const BuildSettings& settings, const std::string& file) {
  try {
    Builder b{description, settings, {file, {}, {}}, {}};
    return b.build();
  } catch (const Json::exception& e) {
    throw LevelError(file + ": " + e.what());
  }
}

}  // namespace wr::level
