#pragma once
// Compound scenery that a level names by kind and a few numbers: buildings with windows and
// roofs, trees, street furniture and site equipment, each built around one object that stands
// on the ground at its place, from nodes of the scenery model (assets/models/scenery.glb,
// tools/model_tool.py), each filling its renderer's box as a primitive mesh does, and a few
// primitives (doors, awnings, roof edges, sign plates) in colours of their own.
//
// ITEM: {"name": "Shops", "kind": "building", "at": [[x, z], [x, z, yaw], ...]}
//       or the same kind spread along a line, facing along it:
//       {"name": "Shops", "kind": "building", "row": {"from": [x, z], "to": [x, z], "count": 5}}
//   with, by kind (sizes are [across, up, along] in the item's own frame):
//   building   "size", "heights": [..], "colors": [[..]], "roof": "flat" | "gable",
//              "shop": true (an awning over each door, painted at random)
//   tree       "at": [[x, z, scale]], "style": "round" | "pine"
//   lamp, bench, bin, sign, busStop, trafficLight   street furniture; a lamp's arm and a
//              traffic light's head reach towards the item's right
//   cabin      "size", "colors", "levels": 2 (stacked)      site office
//   container  "size", "levels", painted at random
//   car        parked car, painted at random
//   excavator, mixer, crane    site machines ("size": [.., height, ..] sets a crane's mast)
//   fence      "row" only: one fence from "from" to "to"; "size": [.., height, ..]
//   pallets, pipes, heap       stacked goods and material; "size" sets the footprint
//   conveyor   a belt rising along the item's forward axis to "size"[1]; silo; boat (a barge)
// Every kind's footprint stays off the roads and the ground kept clear; "solid": false drops
// the collider of kinds that have one.
#include <string>

#include <nlohmann/json.hpp>

#include "level_tool/road_geometry.h"

namespace wr::level {

using Json = nlohmann::ordered_json;

struct Footprint {
  double across = 1, along = 1;  // metres on the item's ground, centred on its place
};

// What one item of a kind is to be: its place on the ground and the numbers that vary along a
// row of them.
struct Placement {
  std::string name;
  Vec2d at;
  double yaw = 0;
  double y = 0;      // ground under it, above the level's ground
  double scale = 1;  // a tree's size
  int index = 0;     // its place in the row, which picks heights and colours in turn
};

bool isKnownKind(const std::string& kind);
// The ground the item covers, for the checks against roads and kept-clear ground.
Footprint footprintOf(const std::string& kind, const Json& item, const Placement& p);
// The item's object, standing at its place.
Json buildKind(const std::string& kind, const Json& item, const Placement& p);

}  // namespace wr::level
