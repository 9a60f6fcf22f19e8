#include "level_tool/place_parts.h"

#include <cmath>

namespace wr::level {

Json vec(std::initializer_list<double> v) {
  Json a = Json::array();
  for (double x : v) a.push_back(x);
  return a;
}

Json colorOr(const Json& j, const char* key, std::initializer_list<double> fallback) {
  if (j.contains(key)) return j.at(key);
  return vec(fallback);
}

Json object(const std::string& name) {
  Json o;
  o["name"] = name;
  return o;
}

Json boxRenderer(double sx, double sy, double sz, const Json& color, bool shadows) {
  Json r;
  r["type"] = "MeshRenderer";
  r["mesh"] = 0;
  r["size"] = vec({sx, sy, sz});
  r["color"] = color;
  if (!shadows) r["castShadows"] = false;
  return r;
}

Json boxCollider(double sx, double sy, double sz, bool trigger) {
  Json c;
  c["type"] = "BoxCollider";
  if (trigger) c["isTrigger"] = true;
  c["size"] = vec({sx, sy, sz});
  return c;
}

bool Junction::contains(Vec2d p, double margin) const {
  const Vec2d d = p - at;
  const Vec2d f = forwardOf(yaw), r = rightOf(yaw);
  const double along = d.x * f.x + d.z * f.z, across = d.x * r.x + d.z * r.z;
  return std::abs(along) < room + margin && std::abs(across) < room + margin;
}

void PlaceLayout::checkClear(Vec2d p, double margin, const std::string& what) const {
  for (const Rect& r : keepClear)
    if (r.contains(p, margin)) throw LevelError(where(what + " covers ground kept clear for the player"));
  if (std::abs(p.x) > 290 || std::abs(p.z) > 290) throw LevelError(where(what + " lies off the ground"));
}

}  // namespace wr::level
