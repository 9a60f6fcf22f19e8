/*
 * Finds the first piece of a place that sinks, floats or hangs in the air. It walks the place's
 * objects depth first, joining each pose to its parent's, and turns each MeshRenderer into an
 * upright bounding box in the place's frame. The boxes of one item are then judged together: none
 * may reach below the ground, one at least must reach it, and the rest must connect to it through
 * boxes that touch. The answer is a text for the level's author, empty when nothing is wrong.
 */
#include "level_tool/grounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace wr::level {

namespace {

using V = std::array<double, 3>;
using M = std::array<V, 3>;  // rows

M mul(const M& a, const M& b) {
  M r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

V apply(const M& m, const V& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// The engine's Euler order: about Z, then X, then Y (right-handed, degrees).
M euler(const V& e) {
  const double k = M_PI / 180;
  const double cx = std::cos(e[0] * k), sx = std::sin(e[0] * k);
  const double cy = std::cos(e[1] * k), sy = std::sin(e[1] * k);
  const double cz = std::cos(e[2] * k), sz = std::sin(e[2] * k);
  const M rx{{{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}}};
  const M ry{{{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}}};
  const M rz{{{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}}};
  // Points are column vectors, so the rightmost matrix, the turn about Z, acts first.
  return mul(ry, mul(rx, rz));
}

V vec3(const Json& o, const char* key, V fallback) {
  if (!o.contains(key)) return fallback;
  const Json& a = o[key];
  return {a.at(0).get<double>(), a.at(1).get<double>(), a.at(2).get<double>()};
}

// A pose: place-frame point = linear * local + origin.
struct Pose {
  M linear{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  V origin{0, 0, 0};
  Pose then(const Json& o) const {
    const V p = vec3(o, "position", {0, 0, 0});
    const V s = vec3(o, "scale", {1, 1, 1});
    M local = euler(vec3(o, "rotation", {0, 0, 0}));
    // Scaling column j stretches the object's own axis j before the rotation. Scaling the rows
    // would stretch it along the parent's axes instead.
    for (auto& row : local)
      for (int j = 0; j < 3; ++j) row[j] *= s[j];
    Pose r;
    r.linear = mul(linear, local);
    // The position is given in the parent's frame, so the parent's turn and scale apply to it but
    // the object's own do not.
    const V moved = apply(linear, p);
    for (int i = 0; i < 3; ++i) r.origin[i] = origin[i] + moved[i];
    return r;
  }
};

struct Box {
  std::string path;
  // Starts inside out, so that the first corner sets both ends.
  V lo{1e18, 1e18, 1e18}, hi{-1e18, -1e18, -1e18};
  // Gaps of up to the tolerance count as contact on each axis. The boxes stay aligned with the
  // place's axes, so a turned part counts with the larger box around it.
  bool touches(const Box& b) const {
    for (int i = 0; i < 3; ++i)
      if (lo[i] > b.hi[i] + kGroundTolerance || b.lo[i] > hi[i] + kGroundTolerance) return false;
    return true;
  }
};

// Every primitive mesh fits the unit cube, so a renderer's bounds are those of its sized box.
void collect(const Json& o, const Pose& parent, const std::string& path, std::vector<Box>& out) {
  const Pose pose = parent.then(o);
  for (const Json& c : o.value("components", Json::array())) {
    if (c.value("type", "") != "MeshRenderer") continue;
    const V size = vec3(c, "size", {1, 1, 1}), offset = vec3(c, "offset", {0, 0, 0});
    Box b;
    b.path = path;
    // After a rotation any of the eight corners can be the extreme one: a 1 m cube turned 45
    // degrees about Z stands 1.41 m high.
    for (double i : {-0.5, 0.5})
      for (double j : {-0.5, 0.5})
        for (double k : {-0.5, 0.5}) {
          const V corner = apply(pose.linear, {offset[0] + i * size[0], offset[1] + j * size[1], offset[2] + k * size[2]});
          for (int a = 0; a < 3; ++a) {
            b.lo[a] = std::min(b.lo[a], pose.origin[a] + corner[a]);
            b.hi[a] = std::max(b.hi[a], pose.origin[a] + corner[a]);
          }
        }
    out.push_back(b);
  }
  for (const Json& child : o.value("children", Json::array())) collect(child, pose, path + "/" + child.value("name", "?"), out);
}

std::string metres(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::string itemFault(const std::vector<Box>& parts) {
  // An item without renderers has nothing to judge and passes.
  if (parts.empty()) return "";
  double lowest = 1e18;
  for (const Box& b : parts) {
    if (b.lo[1] < -kGroundTolerance) return b.path + " sinks " + metres(-b.lo[1]) + " m into the ground";
    lowest = std::min(lowest, b.lo[1]);
  }
  if (lowest > kGroundTolerance) return parts.front().path + " floats " + metres(lowest) + " m above the ground";
  // Held up: on the ground, or touching a part that is.
  std::vector<bool> held(parts.size(), false);
  // Parts known to be held whose neighbours are still to be looked at. A part is marked as it is
  // pushed, so it enters once and the loop ends. A lamp's pole at height 0 starts here, and its
  // head at 4 m follows by touching it.
  std::vector<std::size_t> todo;
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (parts[i].lo[1] <= kGroundTolerance) held[i] = true, todo.push_back(i);
  while (!todo.empty()) {
    const std::size_t i = todo.back();
    todo.pop_back();
    for (std::size_t j = 0; j < parts.size(); ++j)
      if (!held[j] && parts[i].touches(parts[j])) held[j] = true, todo.push_back(j);
  }
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!held[i]) return parts[i].path + " hangs in the air " + metres(parts[i].lo[1]) + " m up, touching nothing that stands";
  return "";
}

}  // namespace

std::string groundingFault(const Json& place) {
  for (const Json& group : place.value("children", Json::array())) {
    const std::string g = group.value("name", "");
    if (g != "Roads" && g != "Barriers" && g != "Scenery") continue;
    // Starts from the identity and not from the place's own position, so heights are measured from
    // the place's ground wherever the place is put.
    const Pose groupPose = Pose{}.then(group);
    for (const Json& item : group.value("children", Json::array())) {
      std::vector<Box> parts;
      collect(item, groupPose, g + "/" + item.value("name", "?"), parts);
      const std::string fault = itemFault(parts);
      if (!fault.empty()) return fault;
    }
  }
  return "";
}

}  // namespace wr::level
