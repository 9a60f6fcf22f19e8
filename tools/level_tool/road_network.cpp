#include "level_tool/road_network.h"

#include <algorithm>
#include <cmath>

namespace wr::level {

namespace {

constexpr double kOnLine = 0.75;       // a stop this near a road's centre line lies on it
constexpr double kPadMargin = 2;       // a pad reaches this far past the widest road through it
constexpr double kCarHalfWidth = 1.0;  // how far inside a road's edge a route must keep
constexpr double kStep = 1;            // metres between the points of a route's dense line

double wrapDegrees(double a) {
  while (a > 180) a -= 360;
  while (a <= -180) a += 360;
  return a;
}

std::string metres(double v) { return std::to_string(static_cast<int>(std::lround(v))) + " m"; }

// Where two lines (a point and a heading each) cross; false when they run parallel.
bool crossing(Vec2d a, double yawA, Vec2d b, double yawB, Vec2d& at) {
  const Vec2d da = forwardOf(yawA), db = forwardOf(yawB);
  const double det = da.x * db.z - da.z * db.x;
  if (std::abs(det) < 1e-6) return false;
  const Vec2d d = b - a;
  const double t = (d.x * db.z - d.z * db.x) / det;
  at = a + da * t;
  return true;
}

}  // namespace

Projection project(const CentreLine& line, Vec2d p) {
  Projection best;
  const double length = line.length();
  const int n = std::max(2, static_cast<int>(std::ceil(length / 0.5)));
  for (int i = 0; i <= n; ++i) {
    const double s = length * i / n;
    const double d = distance(line.at(s).at, p);
    if (d < best.distance) best = {s, d};
  }
  // Refine between the neighbours of the nearest sample.
  double lo = best.along - length / n, hi = best.along + length / n;
  for (int k = 0; k < 40; ++k) {
    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (distance(line.at(m1).at, p) < distance(line.at(m2).at, p)) hi = m2;
    else lo = m1;
  }
  const double s = (lo + hi) / 2;
  const double d = distance(line.at(s).at, p);
  if (d < best.distance) best = {line.closed() ? std::fmod(s + length, length) : std::clamp(s, 0.0, length), d};
  return best;
}

double Route::length() const {
  double l = 0;
  for (std::size_t i = 1; i < line.size(); ++i) l += distance(line[i - 1], line[i]);
  if (loop && line.size() > 1) l += distance(line.back(), line.front());
  return l;
}

Vec2d Route::at(double s, double* yaw) const {
  const std::size_t n = line.size();
  const std::size_t edges = loop ? n : n - 1;
  for (std::size_t i = 0; i < edges; ++i) {
    const Vec2d a = line[i], b = line[(i + 1) % n];
    const double l = distance(a, b);
    if (s <= l || i + 1 == edges) {
      if (yaw) *yaw = yawOf(b - a);
      return a + (b - a) * (l > 0 ? std::clamp(s / l, 0.0, 1.0) : 0.0);
    }
    s -= l;
  }
  return line.front();
}

RoadNetwork::RoadNetwork(PlaceLayout& layout, std::vector<Rect> noTraffic)
    : layout_(layout), noTraffic_(std::move(noTraffic)) {
  checkRoom(layout.junctions);
}

std::vector<RoadNetwork::Arm> RoadNetwork::armsOf(const Junction& j) const {
  std::vector<Arm> arms;
  for (const Road& road : layout_.roads) {
    const Projection on = project(road.line, j.at);
    if (on.distance > kOnLine) continue;
    const double length = road.line.length();
    const bool closed = road.line.closed();
    if (closed || on.along < length - 1e-6) arms.push_back({road.line.at(on.along + 1e-3).yaw, road.name});
    if (closed || on.along > 1e-6) arms.push_back({wrapDegrees(road.line.at(on.along - 1e-3).yaw + 180), road.name});
  }
  return arms;
}

void RoadNetwork::checkRoom(std::vector<Junction>& junctions) const {
  for (Junction& j : junctions) {
    const std::vector<Arm> arms = armsOf(j);
    if (arms.size() < 2) throw LevelError(layout_.where("junction " + j.name + ": no two roads meet there"));
    double widest = 0;
    for (const Road& road : layout_.roads)
      if (project(road.line, j.at).distance <= kOnLine) widest = std::max(widest, road.width);
    j.room = widest / 2 + kPadMargin;
    j.yaw = arms[0].yaw;
    for (std::size_t a = 0; a < arms.size(); ++a)
      for (std::size_t b = a + 1; b < arms.size(); ++b) {
        const double apart = std::abs(wrapDegrees(arms[a].yaw - arms[b].yaw));
        if (apart < kSharpestArms)
          throw LevelError(layout_.where("junction " + j.name + ": roads " + arms[a].road + " and " + arms[b].road +
                                         " meet too sharply there (" + std::to_string(static_cast<int>(apart)) +
                                         " degrees, at least " + std::to_string(static_cast<int>(kSharpestArms)) +
                                         ")"));
      }
  }
  for (const Junction& j : junctions) {
    // A road must run straight across the pad and its approach: a curve there leaves no room
    // to see across or to turn.
    for (const Road& road : layout_.roads) {
      const Projection on = project(road.line, j.at);
      if (on.distance > kOnLine) continue;
      double start = 0;
      for (const Piece& piece : road.line.pieces()) {
        if (piece.radius > 0) {
          double gap = std::min(std::abs(start - on.along), std::abs(start + piece.length - on.along));
          if (on.along > start && on.along < start + piece.length) gap = 0;
          if (road.line.closed()) {
            const double length = road.line.length();
            gap = std::min(
                {gap, std::abs(start + length - on.along), std::abs(start + piece.length - length - on.along)});
          }
          if (gap < j.room)
            throw LevelError(layout_.where("junction " + j.name + ": road " + road.name + " curves within " +
                                           metres(gap) + " of it; the junction needs " + metres(j.room) +
                                           " of straight road"));
        }
        start += piece.length;
      }
    }
    for (const Junction& k : junctions) {
      if (&k <= &j) continue;
      const double apart = distance(j.at, k.at), needs = j.room + k.room + kJunctionApproach;
      if (apart < needs)
        throw LevelError(layout_.where("junctions " + j.name + " and " + k.name + " lie " + metres(apart) +
                                       " apart; they need " + metres(needs) + " for their pads and an approach"));
    }
  }
}

bool RoadNetwork::onRoad(Vec2d p, double margin) const {
  for (const Junction& j : layout_.junctions)
    if (j.contains(p, -margin)) return true;
  for (const Road& road : layout_.roads) {
    const Projection on = project(road.line, p);
    if (on.distance <= road.width / 2 - margin) return true;
  }
  return false;
}

RoadNetwork::Stop RoadNetwork::stop(const nlohmann::ordered_json& item, const std::string& route) const {
  if (item.is_string()) {
    const std::string name = item;
    for (const Junction& j : layout_.junctions)
      if (j.name == name) return {j.at, &j, name};
    throw LevelError(layout_.where("route " + route + ": no junction " + name));
  }
  if (!item.is_array() || item.size() != 2)
    throw LevelError(layout_.where("route " + route + ": a stop is a junction's name or [x, z]"));
  const Vec2d at{item[0].get<double>(), item[1].get<double>()};
  return {at, nullptr,
          "(" + std::to_string(static_cast<int>(at.x)) + ", " + std::to_string(static_cast<int>(at.z)) + ")"};
}

Route RoadNetwork::route(const std::string& name, const nlohmann::ordered_json& via,
                         const nlohmann::ordered_json& lanes, bool loop, double spacing, double lookAhead,
                         bool mayEnterKeptFree) const {
  std::vector<Stop> stops;
  for (const auto& item : via) stops.push_back(stop(item, name));
  if (stops.size() < (loop ? 3u : 2u)) throw LevelError(layout_.where("route " + name + ": too few stops"));
  const std::string what = "route " + name;

  // Each leg: the lane beside one road's centre line from one stop to the next.
  struct Leg {
    std::vector<Vec2d> points;
    double yawIn = 0, yawOut = 0;  // heading at its start and its end
  };
  std::vector<Leg> legs;
  const std::size_t count = loop ? stops.size() : stops.size() - 1;
  for (std::size_t i = 0; i < count; ++i) {
    const Stop& a = stops[i];
    const Stop& b = stops[(i + 1) % stops.size()];
    const Road* road = nullptr;
    Projection pa, pb;
    for (const Road& r : layout_.roads) {
      pa = project(r.line, a.at);
      pb = project(r.line, b.at);
      if (pa.distance <= kOnLine && pb.distance <= kOnLine) {
        road = &r;
        break;
      }
    }
    if (!road) throw LevelError(layout_.where(what + ": no road runs from " + a.label + " to " + b.label));
    const double length = road->line.length();
    double ahead = pb.along - pa.along;
    if (road->line.closed()) {
      // Round a loop, the shorter way.
      ahead = std::fmod(ahead + 2 * length, length);
      if (ahead > length / 2) ahead -= length;
    }
    const bool forward = ahead >= 0;
    const int lanesThatWay = forward ? road->lanesForward : road->lanesBackward;
    int lane = 0;
    if (lanes.is_number()) lane = lanes;
    if (lanes.is_array()) {
      if (lanes.size() != count)
        throw LevelError(layout_.where(what + ": lanes names one lane a leg, " + std::to_string(count) + " legs"));
      lane = lanes[i];
    }
    if (lane < 0 || lane >= lanesThatWay)
      throw LevelError(layout_.where(what + " leaves its road: " + road->name + " has " + std::to_string(lanesThatWay) +
                                     " lane(s) from " + a.label + " to " + b.label + ", not a lane " +
                                     std::to_string(lane)));
    const double laneWidth = road->width / (road->lanesForward + road->lanesBackward);
    const double offset = road->width / 2 - (lane + 0.5) * laneWidth;
    Leg leg;
    const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(ahead) / kStep)));
    for (int k = 0; k <= steps; ++k) {
      const RoadPoint p = road->line.at(pa.along + ahead * k / steps);
      const double yaw = forward ? p.yaw : wrapDegrees(p.yaw + 180);
      leg.points.push_back(p.at + rightOf(yaw) * offset);
      if (k == 0) leg.yawIn = yaw;
      if (k == steps) leg.yawOut = yaw;
    }
    legs.push_back(std::move(leg));
  }

  // Across a junction where the route turns, the lanes are joined by a curve that leaves the
  // incoming lane and meets the outgoing one at the edge of the junction's pad.
  Route out;
  out.name = name;
  out.loop = loop;
  auto trimmed = [](const std::vector<Vec2d>& pts, double fromStart, double fromEnd) {
    std::vector<Vec2d> keep;
    double s = 0, total = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) total += distance(pts[i - 1], pts[i]);
    for (std::size_t i = 0; i < pts.size(); ++i) {
      if (i > 0) s += distance(pts[i - 1], pts[i]);
      if (s >= fromStart - 1e-9 && s <= total - fromEnd + 1e-9) keep.push_back(pts[i]);
    }
    return keep;
  };
  std::vector<double> trimStart(legs.size(), 0), trimEnd(legs.size(), 0);
  std::vector<bool> turns(legs.size(), false);  // at the stop where leg i ends
  for (std::size_t i = 0; i < legs.size(); ++i) {
    if (!loop && i + 1 == legs.size()) break;
    const std::size_t next = (i + 1) % legs.size();
    const Stop& at = stops[(i + 1) % stops.size()];
    const double turn = std::abs(wrapDegrees(legs[next].yawIn - legs[i].yawOut));
    if (turn < 5) continue;
    if (!at.junction) throw LevelError(layout_.where(what + ": it turns at " + at.label + ", which is no junction"));
    turns[i] = true;
    trimEnd[i] = trimStart[next] = at.junction->room;
  }
  for (std::size_t i = 0; i < legs.size(); ++i) {
    const std::vector<Vec2d> kept = trimmed(legs[i].points, trimStart[i], trimEnd[i]);
    for (const Vec2d& p : kept)
      if (out.line.empty() || distance(out.line.back(), p) > 1e-6) out.line.push_back(p);
    if (!turns[i]) continue;
    const std::size_t next = (i + 1) % legs.size();
    const std::vector<Vec2d> after = trimmed(legs[next].points, trimStart[next], trimEnd[next]);
    if (kept.empty() || after.empty()) throw LevelError(layout_.where(what + ": a leg is shorter than its junctions"));
    const Vec2d p0 = kept.back(), p2 = after.front();
    Vec2d p1;
    if (!crossing(p0, legs[i].yawOut, p2, legs[next].yawIn, p1)) p1 = (p0 + p2) * 0.5;
    const int n = std::max(2, static_cast<int>(std::ceil((distance(p0, p1) + distance(p1, p2)) / kStep)));
    for (int k = 1; k < n; ++k) {
      const double t = static_cast<double>(k) / n;
      out.line.push_back(p0 * ((1 - t) * (1 - t)) + p1 * (2 * (1 - t) * t) + p2 * (t * t));
    }
  }
  if (loop && out.line.size() > 1 && distance(out.line.front(), out.line.back()) < 1e-6) out.line.pop_back();

  // Waypoints: every `spacing` metres, and wherever the heading has turned by 20 degrees since
  // the last one.
  const std::size_t n = out.line.size();
  auto heading = [&](std::size_t i) {
    if (loop) return yawOf(out.line[(i + 1) % n] - out.line[i]);
    return i + 1 < n ? yawOf(out.line[i + 1] - out.line[i]) : yawOf(out.line[i] - out.line[i - 1]);
  };
  std::vector<std::size_t> picked{0};
  double since = 0;
  double lastYaw = heading(0);
  for (std::size_t i = 1; i < n; ++i) {
    since += distance(out.line[i - 1], out.line[i]);
    const double yaw = heading(i);
    if (since >= spacing - 1e-6 || std::abs(wrapDegrees(yaw - lastYaw)) >= 20) {
      picked.push_back(i);
      since = 0;
      lastYaw = yaw;
    }
  }
  if (!loop && picked.back() != n - 1) picked.push_back(n - 1);
  {
    double s = 0;
    std::size_t k = 0;
    for (std::size_t i = 0; i < n && k < picked.size(); ++i) {
      if (i > 0) s += distance(out.line[i - 1], out.line[i]);
      if (picked[k] == i) {
        out.waypointAlong.push_back(s);
        ++k;
      }
    }
  }
  for (std::size_t k = 0; k < picked.size(); ++k) {
    Vec2d w = out.line[picked[k]];
    if (lookAhead > 0) {
      // The turn's radius from the heading's change over the metres either side.
      const std::size_t i = picked[k];
      const std::size_t before = loop ? (i + n - 4) % n : (i >= 4 ? i - 4 : 0);
      const std::size_t after = loop ? (i + 4) % n : std::min(i + 4, n - 1);
      const double yawBefore = yawOf(out.line[i] - out.line[before]);
      const double yawAfter = yawOf(out.line[after] - out.line[i]);
      const double turned = wrapDegrees(yawAfter - yawBefore) * M_PI / 180;
      const double run = distance(out.line[before], out.line[i]) + distance(out.line[i], out.line[after]);
      if (i != before && i != after && std::abs(turned) > 1e-3) {
        const double radius = run / std::abs(turned);
        const double outwards = std::min(2.0, std::sqrt(radius * radius + lookAhead * lookAhead) - radius);
        const double side = turned > 0 ? 1 : -1;  // a right-hand turn's outside is to the left
        w = w - rightOf(yawOf(out.line[after] - out.line[before])) * (outwards * side);
      }
    }
    out.waypoints.push_back(w);
  }

  // The stretches between waypoints are what a car drives: each must keep to the roads.
  const std::size_t wn = out.waypoints.size();
  for (std::size_t k = 0; k < (loop ? wn : wn - 1); ++k) {
    const Vec2d a = out.waypoints[k], b = out.waypoints[(k + 1) % wn];
    const int cuts = std::max(1, static_cast<int>(std::ceil(distance(a, b))));
    for (int c = 0; c <= cuts; ++c) {
      const Vec2d p = a + (b - a) * (static_cast<double>(c) / cuts);
      if (!onRoad(p, kCarHalfWidth))
        throw LevelError(layout_.where(what + " leaves its road at (" +
                                       std::to_string(static_cast<int>(std::lround(p.x))) + ", " +
                                       std::to_string(static_cast<int>(std::lround(p.z))) + ")"));
      if (!mayEnterKeptFree)
        for (const Rect& r : noTraffic_)
          if (r.contains(p, 0))
            throw LevelError(layout_.where(what + " enters ground kept free of traffic at (" +
                                           std::to_string(static_cast<int>(std::lround(p.x))) + ", " +
                                           std::to_string(static_cast<int>(std::lround(p.z))) + ")"));
    }
  }
  return out;
}

}  // namespace wr::level
