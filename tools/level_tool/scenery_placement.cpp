#include "level_tool/scenery_placement.h"

#include <algorithm>
#include <cmath>

#include "level_tool/scenery_kit.h"

namespace wr::level {

SceneryPlacement::SceneryPlacement(const PlaceLayout& layout) : layout_(layout) {}

Json SceneryPlacement::place(const Json& items) {
  Json out = Json::array();
  for (const Json& item : items) {
    const std::string name = item.at("name");
    const bool solid = item.value("solid", true);
    const Json color = colorOr(item, "color", {0.6, 0.6, 0.6});
    const double y = item.value("y", 0.0);
    if (item.contains("kind")) {
      const std::string kind = item["kind"];
      if (!isKnownKind(kind)) throw LevelError(layout_.where("scenery " + name + ": no kind " + kind));
      addKind(out, kind, item);
    } else if (item.contains("box")) {
      const Json& b = item["box"];
      out.push_back(box(name, {b[0], b[1]}, y, item.value("yaw", 0.0), b[2], b[3], b[4], color, solid));
    } else if (item.contains("row")) {
      const Json& r = item["row"];
      const Vec2d from{r["from"][0], r["from"][1]}, to{r["to"][0], r["to"][1]};
      const int count = r.at("count");
      const Json& size = r.at("size");
      const Json heights = r.value("heights", Json::array({size[1]}));
      const Json colors = r.value("colors", Json::array({color}));
      const double yaw = yawOf(to - from);
      for (int k = 0; k < count; ++k) {
        const double f = count == 1 ? 0.5 : static_cast<double>(k) / (count - 1);
        out.push_back(box(name + std::to_string(k), from + (to - from) * f, y, yaw, size[0], heights[k % heights.size()], size[2],
                          colors[k % colors.size()], solid));
      }
    } else if (item.contains("trees")) {
      Json asKind = item;
      asKind["at"] = item["trees"];
      addKind(out, "tree", asKind);
    } else if (item.contains("flat")) {
      const Json& f = item["flat"];
      Json o = object(name);
      o["position"] = vec({f[0], 0.005 + y, f[1]});
      o["rotation"] = vec({0, item.value("yaw", 0.0), 0});
      o["components"] = Json::array({boxRenderer(f[2], 0.01, f[3], color, false)});
      out.push_back(o);
    } else {
      throw LevelError(layout_.where("scenery " + name + ": needs box, row, trees, flat or kind"));
    }
  }
  return out;
}

// Each placement of a kind: at the listed points, or spread along a row facing along it (a
// fence runs the row's length instead).
void SceneryPlacement::addKind(Json& out, const std::string& kind, const Json& item) {
  const std::string name = item.at("name");
  std::vector<Placement> places;
  const double extraYaw = item.value("yaw", 0.0), y = item.value("y", 0.0);
  if (item.contains("row")) {
    const Json& r = item["row"];
    const Vec2d from{r.at("from")[0], r.at("from")[1]}, to{r.at("to")[0], r.at("to")[1]};
    const int count = kind == "fence" ? 1 : r.at("count").get<int>();
    const double yaw = yawOf(to - from) + extraYaw;
    for (int k = 0; k < count; ++k) {
      const double f = count == 1 ? 0.5 : static_cast<double>(k) / (count - 1);
      places.push_back({name + (count == 1 ? "" : std::to_string(k)), from + (to - from) * f, yaw, y, 1, k});
    }
  } else {
    if (kind == "fence") throw LevelError(layout_.where("scenery " + name + ": a fence runs along a row"));
    int k = 0;
    for (const Json& p : item.at("at")) {
      if (!p.is_array() || p.size() < 2) throw LevelError(layout_.where("scenery " + name + ": a place is [x, z] with a third number"));
      Placement pl{name + std::to_string(k), {p[0].get<double>(), p[1].get<double>()}, extraYaw, y, 1, k};
      if (p.size() > 2) (kind == "tree" ? pl.scale : pl.yaw) = p[2].get<double>() + (kind == "tree" ? 0 : extraYaw);
      places.push_back(pl);
      ++k;
    }
  }
  for (const Placement& p : places) {
    const Footprint f = footprintOf(kind, item, p);
    checkFootprint(p.name, p.at, p.yaw, f.across, f.along);
    out.push_back(buildKind(kind, item, p));
  }
}

// Two items on the same ground would stand inside each other: their footprints, turned
// rectangles, may only touch.
void SceneryPlacement::checkApart(const Placed& a) const {
  auto corners = [](const Placed& p) {
    std::vector<Vec2d> c;
    for (double i : {-0.5, 0.5})
      for (double k : {-0.5, 0.5}) c.push_back(p.at + rightOf(p.yaw) * (p.across * i) + forwardOf(p.yaw) * (p.along * k));
    return c;
  };
  const auto ca = corners(a);
  for (const Placed& b : placed_) {
    const auto cb = corners(b);
    bool apart = false;
    for (const Placed* p : {&a, &b})
      for (const Vec2d axis : {rightOf(p->yaw), forwardOf(p->yaw)}) {
        double a0 = 1e18, a1 = -1e18, b0 = 1e18, b1 = -1e18;
        for (const Vec2d& c : ca) a0 = std::min(a0, c.x * axis.x + c.z * axis.z), a1 = std::max(a1, c.x * axis.x + c.z * axis.z);
        for (const Vec2d& c : cb) b0 = std::min(b0, c.x * axis.x + c.z * axis.z), b1 = std::max(b1, c.x * axis.x + c.z * axis.z);
        if (a1 <= b0 + 0.01 || b1 <= a0 + 0.01) apart = true;
      }
    if (!apart) throw LevelError(layout_.where("scenery " + a.name + " stands inside " + b.name));
  }
}

// The edge and middle of what stands on the ground must stay off the roads, the junctions and the
// player's ground.
void SceneryPlacement::checkFootprint(const std::string& name, Vec2d at, double yaw, double sx, double sz) {
  const Placed here{name, at, yaw, sx, sz};
  checkApart(here);
  placed_.push_back(here);
  // The corners, and points round the edge of a long item (a fence a road runs through).
  std::vector<std::pair<double, double>> edge;
  const int alongCuts = std::max(1, static_cast<int>(std::ceil(sz / 2))),
            acrossCuts = std::max(1, static_cast<int>(std::ceil(sx / 2)));
  for (int c = 0; c <= alongCuts; ++c)
    for (double i : {-0.5, 0.5}) edge.push_back({i, -0.5 + static_cast<double>(c) / alongCuts});
  for (int c = 1; c < acrossCuts; ++c)
    for (double k : {-0.5, 0.5}) edge.push_back({-0.5 + static_cast<double>(c) / acrossCuts, k});
  std::vector<std::vector<RoadPoint>> centres;
  for (const Road& road : layout_.roads) centres.push_back(road.line.sample(2));
  for (const auto& [i, k] : edge) {
    const Vec2d corner = at + rightOf(yaw) * (sx * i) + forwardOf(yaw) * (sz * k);
    layout_.checkClear(corner, 0, "scenery " + name);
    for (std::size_t r = 0; r < layout_.roads.size(); ++r)
      for (const RoadPoint& p : centres[r])
        if (distance(p.at, corner) < layout_.roads[r].width / 2 + kBarrierGap + 0.5 ||
            distance(p.at, at) < layout_.roads[r].width / 2 + 0.5)
          throw LevelError(layout_.where("scenery " + name + " stands on road " + layout_.roads[r].name));
    for (const Junction& j : layout_.junctions)
      if (j.contains(corner, kBarrierGap + 0.5) || j.contains(at, 0.5))
        throw LevelError(layout_.where("scenery " + name + " stands on junction " + j.name));
  }
}

Json SceneryPlacement::box(const std::string& name, Vec2d at, double y, double yaw, double sx, double sy, double sz, const Json& color, bool solid) {
  // A solid box must stay off the roads and the player's ground.
  if (solid) checkFootprint(name, at, yaw, sx, sz);
  Json o = object(name);
  o["position"] = vec({at.x, y + sy / 2, at.z});
  if (yaw != 0) o["rotation"] = vec({0, yaw, 0});
  Json comps = Json::array();
  if (solid) comps.push_back(boxCollider(sx, sy, sz, false));
  comps.push_back(boxRenderer(sx, sy, sz, color));
  o["components"] = comps;
  return o;
}

}  // namespace wr::level
