#include "level_tool/scenery_kit.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace wr::level {

namespace {

constexpr double kFloor = 3.0;  // storey height of a building

// The numeric values are written to the JSON as "mesh", so renumbering them changes which shape a
// reader of the level gets.
enum Mesh { kBox = 0, kCylinder = 1, kSphere = 2, kCapsule = 3 };

struct V3 {
  double x = 0, y = 0, z = 0;
};

Json arr(V3 v) { return Json::array({v.x, v.y, v.z}); }

Json rgb(double r, double g, double b) { return Json::array({r, g, b}); }

// Renderers of one object, placed by their offsets in the object's frame.
struct Parts {
  Json comps = Json::array();
  Json children = Json::array();

  void add(int mesh, V3 at, V3 size, const Json& color, bool shadows = true) { comps.push_back(renderer(mesh, at, size, color, shadows)); }

  // A kind drawn whole by its node of the scenery model, which fills its renderer's box as a
  // primitive does: `size` and `at` are the model's own (model_tool.py prints them) scaled as
  // the item is. With `farNode`, a simpler form of it takes over beyond `farDistance` metres.
  void model(const std::string& node, V3 at, V3 size, const Json& color, const std::string& farNode = "",
             double farDistance = 0, bool shadows = true) {
    Json r = renderer(kBox, at, size, color, shadows);
    r.erase("mesh");
    r["model"] = "models/scenery.glb";
    r["node"] = node;
    if (!farNode.empty()) {
      r["farNode"] = farNode;
      r["farDistance"] = farDistance;
    }
    comps.push_back(r);
  }

  // `at` is the centre of the mesh and `size` its full extent, so a part standing on the ground
  // has a y of half its height. Offset and castShadows are written only when they differ from zero
  // and true.
  static Json renderer(int mesh, V3 at, V3 size, const Json& color, bool shadows) {
    Json r;
    r["type"] = "MeshRenderer";
    r["mesh"] = mesh;
    r["size"] = arr(size);
    if (at.x != 0 || at.y != 0 || at.z != 0) r["offset"] = arr(at);
    r["color"] = color;
    if (!shadows) r["castShadows"] = false;
    return r;
  }

  // A part turned away from the object's axes (a boom, a roof, wheels on their sides).
  Parts& child(const std::string& name, V3 position, V3 rotation) {
    Json o;
    o["name"] = name;
    o["position"] = arr(position);
    o["rotation"] = arr(rotation);
    // The Parts sits behind a unique_ptr so that the reference returned here stays valid when a
    // later child makes `pending` grow. Builders rely on this when they hold two children at once,
    // as excavator does with its boom and arm.
    pending.push_back({o, std::make_unique<Parts>()});
    return *pending.back().second;
  }

  void collider(V3 centre, V3 size) {
    Json c;
    c["type"] = "BoxCollider";
    c["center"] = arr(centre);
    c["size"] = arr(size);
    colliders.push_back(c);
  }

  // Only sets a flag, so repeated calls still give one paint component. It belongs to this object
  // and not to its children, which is why a part that needs a colour of its own becomes a child.
  void paintAtRandom() { random = true; }

  // Components come out as colliders, then renderers, then the paint. Children are finished by
  // recursion and added to the `children` member, so this is to be called once per Parts, after
  // the last part has been added.
  Json finish(Json o) {
    Json all = colliders;
    for (Json& c : comps) all.push_back(c);
    if (random) {
      Json paint;
      paint["type"] = "RandomMaterialColor";
      all.push_back(paint);
    }
    o["components"] = all;
    for (auto& [obj, parts] : pending) children.push_back(parts->finish(obj));
    if (!children.empty()) o["children"] = children;
    return o;
  }

  std::vector<std::pair<Json, std::unique_ptr<Parts>>> pending;
  Json colliders = Json::array();
  bool random = false;
};

// The row's `key` list taken in turn, or `fallback` without one.
Json pick(const Json& item, const char* key, int index, const Json& fallback) {
  // The presence test must come first, because operator[] on a const Json needs the key to exist.
  // An empty list also takes the fallback, which keeps the modulo below from dividing by zero.
  if (!item.contains(key) || !item[key].is_array() || item[key].empty()) return fallback;
  // With three entries, indices 0 to 4 pick entries 0, 1, 2, 0, 1.
  return item[key][index % item[key].size()];
}

// The fallback is wrapped as Json to go through the same path as a listed value. An entry that is
// not a number makes get throw.
double pickNumber(const Json& item, const char* key, int index, double fallback) {
  const Json v = pick(item, key, index, Json(fallback));
  return v.get<double>();
}

// The fallback is taken whole or not at all: a "size" that is present must hold three numbers, and
// at() throws on a shorter one.
V3 sizeOf(const Json& item, V3 fallback) {
  if (!item.contains("size")) return fallback;
  const Json& s = item["size"];
  return {s.at(0).get<double>(), s.at(1).get<double>(), s.at(2).get<double>()};
}

// A factor above 1 brightens instead: tree uses 1.12 and heap 1.06. The product is not clamped.
Json darker(const Json& c, double k) { return rgb(c[0].get<double>() * k, c[1].get<double>() * k, c[2].get<double>() * k); }

bool solid(const Json& item) { return item.value("solid", true); }

const Json kGlass = rgb(0.2, 0.27, 0.34);
const Json kDark = rgb(0.16, 0.16, 0.17);
const Json kSteel = rgb(0.42, 0.43, 0.45);
const Json kYellow = rgb(0.95, 0.72, 0.08);
const Json kWood = rgb(0.5, 0.34, 0.2);

// Beyond this a building's walls lose their window frames and sills, and a heap its lumps.
constexpr double kBuildingFarDistance = 90;

void building(Parts& p, const Json& item, const Placement& at) {
  const V3 s = sizeOf(item, {10, 10, 10});
  const double w = s.x, d = s.z, h = pickNumber(item, "heights", at.index, s.y);
  const Json wall = pick(item, "colors", at.index, item.value("color", rgb(0.8, 0.76, 0.68)));
  if (solid(item)) p.collider({0, h / 2, 0}, {w, h, d});
  // The walls with a band of windows round each storey (a shop's ground floor a shop front), or
  // a tower's columns of glass, drawn for the storeys that fit in the wall's height.
  const int storeys = static_cast<int>((h - 0.3 - 1.3 - 1.3) / kFloor) + 1;
  const std::string walls = storeys > 5 ? std::string("tower")
                                        : (item.value("shop", false) ? "shop_" : "building_") + std::to_string(std::max(1, storeys));
  p.model(walls, {0, h / 2, 0}, {w, h, d}, wall, walls + "_far", kBuildingFarDistance);
  const double proud = 0.04;
  // The back door is plain; the front one takes a paint of its own, so a street of the same
  // few wall colours still has no two doors alike.
  p.add(kBox, {-(w / 2 + proud), 1.1, 0}, {0.1, 2.2, 1.5}, rgb(0.3, 0.22, 0.16), false);
  Parts& door = p.child("Door", {w / 2 + proud, 1.1, 0}, {0, 0, 0});
  door.add(kBox, {0, 0, 0}, {0.1, 2.2, 1.5}, rgb(0.3, 0.22, 0.16), false);
  door.paintAtRandom();
  if (item.value("shop", false)) {
    Parts& awning = p.child("Awning", {w / 2 + 0.6, 3.0, 0}, {0, 0, 0});
    awning.add(kBox, {0, 0, 0}, {1.2, 0.15, std::max(1.5, d - 1.2)}, rgb(0.8, 0.2, 0.2), false);
    awning.paintAtRandom();
  }
  const std::string roof = item.value("roof", "flat");
  if (roof == "gable") {
    // The ridge runs the length of the walls, pitched at 45 degrees, the eaves out past them.
    const double span = w + 0.6;
    p.model("roof_gable", {0, h + span / 4, 0}, {span, span / 2, d - 0.04}, pick(item, "roofColors", at.index, rgb(0.55, 0.22, 0.16)));
  } else {
    p.add(kBox, {0, h + 0.2, 0}, {w + 0.3, 0.4, d + 0.3}, darker(wall, 0.75));
    if (w > 5 && d > 5) p.add(kBox, {w * 0.15, h + 0.9, -d * 0.2}, {w * 0.25, 1.0, d * 0.2}, kSteel, false);
  }
}

// Beyond this a tree is drawn in its simpler form: a crown of a few faces is as round as three
// at that size on the screen.
constexpr double kTreeFarDistance = 70;

V3 scaled(V3 v, double k) { return {v.x * k, v.y * k, v.z * k}; }

void tree(Parts& p, const Json& item, const Placement& at) {
  const double k = at.scale;
  const std::string style = item.value("style", at.index % 3 == 2 ? "pine" : "round");
  // The model's greens, a little lighter or yellower from tree to tree; "crown" tints them all.
  const Json tints = Json::array({rgb(1, 1, 1), rgb(0.9, 1.0, 0.92), rgb(1.0, 0.96, 0.84), rgb(0.86, 0.94, 0.9)});
  const Json tint = item.contains("crown") ? item["crown"] : tints[at.index % tints.size()];
  if (style == "pine") {
    p.model("tree_pine", scaled({-0.053, 3.3, 0.0}, k), scaled({3.394, 6.6, 3.447}, k), tint, "tree_pine_far", kTreeFarDistance);
  } else {
    p.model("tree_round", scaled({0.074, 2.65, 0.024}, k), scaled({3.373, 5.3, 3.358}, k), tint, "tree_round_far", kTreeFarDistance);
  }
  if (solid(item)) p.collider({0, 1.2 * k, 0}, {0.5 * k, 2.4 * k, 0.5 * k});
}

void lamp(Parts& p, const Json& item, const Placement&) {
  p.model("lamp", {0.825, 2.995, 0}, {2.05, 5.99, 0.4}, rgb(1, 1, 1));
  if (solid(item)) p.collider({0, 3.0, 0}, {0.3, 6.0, 0.3});
}

void bench(Parts& p, const Json& item, const Placement&) {
  p.model("bench", {-0.013, 0.465, 0}, {0.525, 0.93, 1.8}, rgb(1, 1, 1));
}

void bin(Parts& p, const Json& item, const Placement&) {
  p.model("bin", {0, 0.51, 0}, {0.533, 1.02, 0.56}, item.value("color", rgb(0.15, 0.35, 0.2)), "", 0, false);
}

void sign(Parts& p, const Json& item, const Placement&) {
  p.model("sign_post", {0, 1.255, 0}, {0.25, 2.51, 1.04}, rgb(1, 1, 1), "", 0, false);
  p.add(kBox, {0, 2.1, 0}, {0.06, 0.75, 1.0}, item.value("color", rgb(0.1, 0.3, 0.7)), false);
}

void busStop(Parts& p, const Json& item, const Placement&) {
  p.add(kBox, {0, 2.5, 0}, {1.8, 0.12, 4.0}, item.value("color", rgb(0.2, 0.3, 0.5)));
  p.model("bus_stop", {-0.025, 1.25, 0}, {1.75, 2.5, 3.9}, rgb(1, 1, 1), "", 0, false);
  if (solid(item)) p.collider({0, 1.28, 0}, {1.8, 2.56, 4.0});
}

void trafficLight(Parts& p, const Json& item, const Placement&) {
  p.model("traffic_light", {1.05, 2.1, 0}, {2.45, 4.2, 0.5}, rgb(1, 1, 1));
  if (solid(item)) p.collider({0, 2.1, 0}, {0.3, 4.2, 0.3});
}

void cabin(Parts& p, const Json& item, const Placement& at) {
  const V3 s = sizeOf(item, {3, 2.8, 7});
  const Json c = pick(item, "colors", at.index, item.value("color", rgb(0.93, 0.93, 0.88)));
  // The colour is picked by the item's index and not by level, so a stack of cabins has one
  // colour. The door and step after the loop exist on the ground level only.
  const int levels = static_cast<int>(pickNumber(item, "levels", at.index, 1));
  for (int l = 0; l < levels; ++l) {
    const double y0 = l * s.y;
    p.add(kBox, {0, y0 + s.y / 2, 0}, {s.x, s.y, s.z}, c);
    p.add(kBox, {0, y0 + s.y - 0.08, 0}, {s.x + 0.2, 0.16, s.z + 0.2}, darker(c, 0.6), false);
    for (double z : {-0.28, 0.28}) p.add(kBox, {s.x / 2 + 0.03, y0 + 1.6, z * s.z}, {0.06, 0.9, 1.4}, kGlass, false);
    p.add(kBox, {-(s.x / 2 + 0.03), y0 + 1.6, 0}, {0.06, 0.9, s.z * 0.5}, kGlass, false);
  }
  p.add(kBox, {s.x / 2 + 0.03, 1.0, 0}, {0.06, 2.0, 0.9}, rgb(0.3, 0.35, 0.4), false);
  p.add(kBox, {s.x / 2 + 0.4, 0.12, 0}, {0.8, 0.24, 1.1}, kSteel, false);
  if (solid(item)) p.collider({0, s.y * levels / 2, 0}, {s.x, s.y * levels, s.z});
}

void container(Parts& p, const Json& item, const Placement& at) {
  const V3 s = sizeOf(item, {2.5, 2.6, 6});
  const int levels = static_cast<int>(pickNumber(item, "levels", at.index, 1));
  auto one = [&](Parts& q, double y0) {
    q.model("container", {0, y0 + s.y / 2, 0}, {s.x, s.y, s.z}, pick(item, "colors", at.index, rgb(0.7, 0.3, 0.15)));
    q.paintAtRandom();
  };
  one(p, 0);
  for (int l = 1; l < levels; ++l) one(p.child("Level" + std::to_string(l), {0, l * s.y, 0}, {0, 0, 0}), 0);
  if (solid(item)) p.collider({0, s.y * levels / 2, 0}, {s.x, s.y * levels, s.z});
}

// Beyond this a parked car's wheels are plain drums and its roof rails are gone.
constexpr double kCarFarDistance = 50;

void car(Parts& p, const Json& item, const Placement&) {
  p.model("car", {0, 0.793, 0}, {1.83, 1.564, 3.96}, rgb(0.6, 0.6, 0.62), "car_far", kCarFarDistance);
  p.paintAtRandom();
  if (solid(item)) p.collider({0, 0.83, 0}, {1.8, 1.66, 4.2});
}

void excavator(Parts& p, const Json& item, const Placement&) {
  p.model("excavator", {0, 1.925, 1.4}, {2.9, 3.85, 6.6}, item.value("color", rgb(1, 1, 1)));
  if (solid(item)) p.collider({0, 1.4, 0}, {2.9, 2.8, 3.8});
}

void mixer(Parts& p, const Json& item, const Placement&) {
  p.model("mixer", {0, 1.946, 0.015}, {2.55, 3.857, 7.23}, item.value("color", rgb(0.92, 0.92, 0.9)));
  if (solid(item)) p.collider({0, 1.8, 0}, {2.4, 3.6, 7.2});
}

// Beyond this a tower crane's lattice is drawn as its chords and a core.
constexpr double kCraneFarDistance = 120;

void crane(Parts& p, const Json& item, const Placement&) {
  const V3 s = sizeOf(item, {2, 28, 30});
  const double h = s.y, jib = s.z, back = 8;
  const Json c = item.value("color", kYellow);
  p.add(kBox, {0, 0.5, 0}, {4, 1, 4}, rgb(0.6, 0.6, 0.58));
  p.model("crane_mast", {0, h / 2, 0}, {s.x, h, s.x}, c, "crane_mast_far", kCraneFarDistance);
  p.add(kBox, {0, h + 0.9, 1.2}, {2.2, 1.8, 2.2}, c);
  p.add(kBox, {0, h + 1.2, 1.8}, {2.0, 0.8, 1.2}, kGlass, false);
  p.model("crane_jib", {0, h + 2.4, jib / 2 - back}, {1.2, 1.2, jib}, c, "crane_jib_far", kCraneFarDistance);
  p.add(kBox, {0, h + 1.4, -back + 1.2}, {2.5, 2.0, 2.2}, rgb(0.45, 0.45, 0.45));
  const double drop = std::min(12.0, h - 6);
  p.add(kBox, {0, h + 1.8 - drop / 2, jib * 0.6 - back}, {0.06, drop, 0.06}, kDark, false);
  p.add(kBox, {0, h + 1.8 - drop - 0.3, jib * 0.6 - back}, {0.5, 0.6, 0.5}, kDark, false);
  if (solid(item)) p.collider({0, h / 2, 0}, {4, h, 4});
}

// Beyond this a pallet's slats and straps are gone.
constexpr double kGoodsFarDistance = 40;

void pallets(Parts& p, const Json& item, const Placement& at) {
  const Json goods = pick(item, "colors", at.index, rgb(0.7, 0.35, 0.25));
  int k = 0;
  double top = 0;
  for (double x : {-0.65, 0.65})
    for (double z : {-0.55, 0.55}) {
      const int layers = 1 + (k++ + at.index) % 2;
      for (int l = 0; l < layers; ++l) {
        const double y0 = l * 1.0;
        p.model("pallet", {x, y0 + 0.502, z}, {1.2, 1.005, 1.0}, goods, "pallet_far", kGoodsFarDistance, l == 0);
        top = std::max(top, y0 + 1.0);
      }
    }
  if (solid(item)) p.collider({0, top / 2, 0}, {2.5, top, 2.1});
}

void pipes(Parts& p, const Json& item, const Placement& at) {
  const V3 s = sizeOf(item, {3, 0.8, 8});
  const double dia = s.y;
  const Json c = pick(item, "colors", at.index, rgb(0.55, 0.55, 0.57));
  for (double z : {-0.35, 0.35}) p.add(kBox, {0, 0.1, z * s.z}, {s.x + 0.4, 0.2, 0.3}, kWood, false);
  Parts& stack = p.child("Pipes", {0, 0.2, 0}, {90, 0, 0});
  // Rows of pipes lying side by side, each row in the hollows of the one below.
  const int base = std::max(1, static_cast<int>(s.x / dia));
  double top = 0;
  for (int row = 0; row < base; ++row) {
    const int n = base - row;
    const double y = dia / 2 + row * dia * 0.866;
    for (int i = 0; i < n; ++i) {
      const double x = (i - (n - 1) / 2.0) * dia;
      stack.model("pipe", {x, 0, -y}, {dia, s.z, dia}, c, "", 0, row == 0);
    }
    top = y + dia / 2;
  }
  if (solid(item)) p.collider({0, (top + 0.2) / 2, 0}, {s.x, top + 0.2, s.z});
}

void heap(Parts& p, const Json& item, const Placement& at) {
  const V3 s = sizeOf(item, {8, 3, 8});
  const Json c = pick(item, "colors", at.index, item.value("color", rgb(0.8, 0.68, 0.45)));
  p.model("heap", {-0.013 * s.x, 0.5 * s.y, -0.006 * s.z}, {0.973 * s.x, s.y, 0.999 * s.z}, c, "heap_far", kBuildingFarDistance);
  if (solid(item)) p.collider({0, 0.4 * s.y, 0}, {0.8 * s.x, 0.8 * s.y, 0.8 * s.z});
}

// Beyond this a fence's mesh is drawn with a quarter of its strips.
constexpr double kFenceFarDistance = 40;

void fence(Parts& p, const Json& item, const Placement& at, double length) {
  const V3 s = sizeOf(item, {0.1, 2.0, 0});
  const Json c = pick(item, "colors", at.index, item.value("color", rgb(0.15, 0.4, 0.65)));
  // A bay from each post to the next, its post and foot at its start; the last post stands alone.
  const int posts = std::max(1, static_cast<int>(std::ceil(length / 6)));
  const double bay = length / posts;
  for (int i = 0; i < posts; ++i)
    p.model("fence_panel", {0, (s.y + 0.1) / 2, -length / 2 + bay * (i + 0.5)}, {0.6, s.y + 0.1, bay}, c, "fence_panel_far", kFenceFarDistance, false);
  p.add(kBox, {0, s.y / 2 + 0.05, length / 2}, {0.12, s.y + 0.1, 0.12}, kSteel, false);
  p.add(kBox, {0, 0.07, length / 2}, {0.6, 0.14, 0.3}, rgb(0.65, 0.65, 0.62), false);
  if (solid(item)) p.collider({0, s.y / 2, 0}, {0.2, s.y, length});
}

// A belt rising along the item's forward axis from 1 m to its height, on legs.
void conveyor(Parts& p, const Json& item, const Placement&) {
  const V3 s = sizeOf(item, {1.6, 6, 24});
  const double rise = s.y - 1, pitch = std::atan2(rise, s.z) * 180 / M_PI;
  const double len = std::hypot(rise, s.z);
  // Placed midway between the two end heights and pitched so that the forward end is the high one.
  // The defaults rise 5 m over 24 m, which gives about 11.8 degrees and a belt about 24.5 m long.
  Parts& belt = p.child("Belt", {0, (1 + s.y) / 2, 0}, {-pitch, 0, 0});
  belt.add(kBox, {0, 0, 0}, {s.x, 0.35, len}, rgb(0.25, 0.25, 0.28));
  // At least two legs, which also keeps legs - 1 from being zero in the division below.
  const int legs = std::max(2, static_cast<int>(s.z / 8) + 1);
  for (int i = 0; i < legs; ++i) {
    const double f = 0.1 + 0.8 * i / (legs - 1);
    // The leg stops 0.1 m under the belt's centre line, inside its 0.35 m thickness, so no gap
    // shows.
    const double z = -s.z / 2 + f * s.z, top = 1 + f * rise - 0.1;
    for (double x : {-0.5, 0.5}) p.add(kBox, {x * s.x, top / 2, z}, {0.2, top, 0.2}, item.value("color", rgb(0.9, 0.6, 0.1)), false);
  }
}

void silo(Parts& p, const Json& item, const Placement&) {
  const V3 s = sizeOf(item, {5, 14, 5});
  const Json c = item.value("color", rgb(0.72, 0.72, 0.74));
  // The model is drawn for 5 x 14 x 5 with its roof's cone 0.8 over the top.
  p.model("silo", {0.109 * s.x / 5, (s.y + 0.8) / 2, 0}, {5.181 * s.x / 5, s.y + 0.8, 4.963 * s.z / 5}, c);
  if (solid(item)) p.collider({0, s.y / 2, 0}, {s.x, s.y, s.z});
}

void boat(Parts& p, const Json& item, const Placement&) {
  const V3 s = sizeOf(item, {8, 1.5, 24});
  // The hull in the boat's paint; on its deck, drawn for a hull 1.5 high, 8 wide and 24 long,
  // the wheelhouse and the hold, as long and wide as the hull and standing on it.
  const double kx = s.x / 8, kz = s.z / 24;
  p.model("boat_hull", {0, s.y / 2, 0}, {8.1 * kx, s.y, 24.1 * kz}, item.value("color", rgb(0.3, 0.3, 0.32)));
  p.model("boat_deck", {0, 4.05 + s.y - 1.5, 0}, {7.4 * kx, 5.1, 23.4 * kz}, rgb(1, 1, 1));
}

using KindBuilder = std::function<void(Parts&, const Json&, const Placement&)>;

// Built on the first call and shared afterwards. A kind added here also needs a line in
// footprintOf, or it is checked as a 1 by 1 m item.
const std::map<std::string, KindBuilder>& kinds() {
  static const std::map<std::string, KindBuilder> all = {
      {"building", building}, {"tree", tree},   {"lamp", lamp},           {"bench", bench},       {"bin", bin},
      {"sign", sign},         {"busStop", busStop}, {"trafficLight", trafficLight}, {"cabin", cabin},
      {"container", container}, {"car", car},   {"excavator", excavator}, {"mixer", mixer},   {"crane", crane},
      {"pallets", pallets},   {"pipes", pipes}, {"heap", heap},   {"conveyor", conveyor}, {"silo", silo},
      {"boat", boat},
  };
  return all;
}

// Needs a "row" with both ends; at() throws when one is absent. The second number of each end is
// z.
double fenceLength(const Json& item) {
  const Json& r = item.at("row");
  return std::hypot(r.at("to")[0].get<double>() - r.at("from")[0].get<double>(), r.at("to")[1].get<double>() - r.at("from")[1].get<double>());
}

}  // namespace

bool isKnownKind(const std::string& kind) { return kind == "fence" || kinds().count(kind) > 0; }

Footprint footprintOf(const std::string& kind, const Json& item, const Placement& p) {
  // Zeros stand for "no size given", so `sized` below falls back to the kind's own default for
  // either side.
  const V3 s = sizeOf(item, {0, 0, 0});
  auto sized = [&](double across, double along) { return Footprint{s.x > 0 ? s.x : across, s.z > 0 ? s.z : along}; };
  if (kind == "building") return sized(10, 10);
  if (kind == "tree") return {1.0 * p.scale, 1.0 * p.scale};  // the trunk; crowns may overhang
  if (kind == "lamp" || kind == "trafficLight") return {0.5, 0.5};
  if (kind == "bench") return {0.6, 1.9};
  if (kind == "bin") return {0.6, 0.6};
  if (kind == "sign") return {0.2, 1.0};
  if (kind == "busStop") return {1.8, 4.0};
  if (kind == "cabin") return {sized(3, 7).across + 1.0, sized(3, 7).along};
  if (kind == "container") return sized(2.5, 6);
  if (kind == "car") return {1.8, 4.2};
  // The footprint is centred, so covering the bucket, which ends about 6.2 m ahead, reserves 6.5 m
  // behind the machine too.
  if (kind == "excavator") return {3.0, 13.0};  // its boom reaches forward
  if (kind == "mixer") return {2.4, 7.2};
  if (kind == "crane") return {4, 4};        // the jib swings high above everything
  if (kind == "pallets") return {2.6, 2.2};
  // The extra 0.4 m is the overhang of the timbers under the pile.
  if (kind == "pipes") return {sized(3, 8).across + 0.4, sized(3, 8).along};
  if (kind == "heap") return sized(8, 8);
  if (kind == "conveyor") return sized(1.6, 24);
  if (kind == "silo") return sized(5, 5);
  if (kind == "boat") return sized(8, 24);
  if (kind == "fence") return {0.6, fenceLength(item)};
  return {1, 1};
}

Json buildKind(const std::string& kind, const Json& item, const Placement& at) {
  Parts parts;
  if (kind == "fence") {
    fence(parts, item, at, fenceLength(item));
  } else {
    // at() throws on a kind that is not in the table, so names are to be tested with isKnownKind
    // beforehand.
    kinds().at(kind)(parts, item, at);
  }
  Json o;
  o["name"] = at.name;
  o["position"] = Json::array({at.at.x, at.y, at.at.z});
  if (at.yaw != 0) o["rotation"] = Json::array({0, at.yaw, 0});
  return parts.finish(o);
}

}  // namespace wr::level
