#pragma once
// Turns a level's compact description into scene objects: its roads as a network (road_network.h)
// with their surfaces, the junctions' pads, barriers where a road's edge needs one, the road
// volume as one trigger mesh (the scene's ground is the terrain), brake zones before the curves
// and over the junctions that name a limit, one waypoint path per traffic car and the cars
// themselves, the player's route to the yard with the corners the minimap frames, and scenery.
//
// Description (JSON):
//   {"name": "Level1Yard",                     the object that holds the whole place
//    "mission": "Mission1",                    race levels: the mission object it goes under
//    "keepClear": [[x0, z0, x1, z1]],          ground that no road or solid scenery may cover
//    "ground": [sx, sz], "groundColor": [..],   a place away from the race scene brings its own
//    "offset": [x, y, z],                      a template's place, moved inside its root
//    "noTraffic": [[x0, z0, x1, z1]],          ground no traffic route may enter (the yard)
//    "junctions": [{"name": "RingSouth", "at": [x, z], "limit": 20}],   where roads meet or cross
//    "roads": [ROAD], "traffic": [ROUTE], "player": PLAYER, "scenery": [ITEM]}
//   ROAD: {"name": "WestLoop", "closed": true, "width": 10, "lanes": [ahead, back],
//          "points": [[x, z], [x, z, radius], [x, z, radius, brakeLimit], "JunctionName"],
//          "barriers": "both" | "left" | "right" | "none"   (sides seen in the driving direction),
//          "surface": [r, g, b], "barrier": [r, g, b], "markings": true,
//          "traffic": {"count": 4, "prefabs": ["prefabs/traffic_car.json"], "maxSpeed": 36,
//                      "sensorLength": 7}}     cars on the road's own loop, on its centre line
//   ROUTE: {"name": "RingAhead", "via": ["RingSouth", [x, z], "RingNorth", ...], "lane": 0 | [0, 1, ..],
//           "count": 4, "speeds": [30, 36], "prefabs": [..], "sensorLength": 7}
//          a loop through the stops (junctions or points on a road), one road a leg, in a lane from
//          the kerb (one for all legs or one a leg); its cars take the speeds in turn
//   PLAYER: {"via": [[0, -12], "RingSouth", ...], "lane": [..]}   the way from the start to the yard
//   ITEM: {"name": "Hut", "box": [x, z, sx, sy, sz], "y": 0, "yaw": 0, "color": [r, g, b], "solid": true}
//         {"name": "Row", "row": {"from": [x, z], "to": [x, z], "count": 5, "size": [sx, sy, sz],
//          "heights": [..], "colors": [[..]]}, "solid": true}      boxes spread evenly, facing along it
//         {"name": "Trees", "trees": [[x, z, scale], ...]}            trees of the "tree" kind
//         {"name": "Lamps", "kind": "lamp", "at": [[x, z, yaw]] | "row": {..}}   compound items
//          of a kind (scenery_kit.h), each standing on the ground
//         {"name": "Water", "flat": [x, z, sx, sz], "yaw": 0, "color": [..]}   ground decals
// Traffic cars drive in the order of a road's points. Every road piece, barrier and scenery item
// must stand on the ground (grounding.h): a description that leaves one floating or sunk fails,
// and so does one that stands an item (or a solid box) inside another.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace wr::level {

using Json = nlohmann::ordered_json;

class LevelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What every level shares: where its objects are referred to from and how traffic is set up.
struct BuildSettings {
  std::string referenceRoot;   // path prefix of the place's object from its template's root ("" or "Town/")
  int volumeLayer = 2;         // layer of the road and zone volumes, which the cars' rays skip
  // Templates that a road's cars take in turn when it names none.
  std::vector<std::string> prefabs = {"prefabs/traffic_car.json", "prefabs/traffic_van.json", "prefabs/traffic_pickup.json"};
  double sensorLength = 7;     // the cars' base ray length, for roads 10 m wide
  double carHeight = 0.25;      // height of a car's pivot when placed, and of its waypoints
  double waypointSpacing = 10; // metres between waypoints on straights
  double lookAhead = 8;        // distance at which a car takes the next waypoint
};

// The place's object (named by the description) with everything below it.
Json buildPlace(const Json& description, const BuildSettings& settings, const std::string& file);

}  // namespace wr::level
