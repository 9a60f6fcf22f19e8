// The level tool: the curved centre lines it builds roads on, the checks that keep a level
// drivable, what it makes of a road, and the checked-in scene files being exactly its output.
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "level_tool/grounding.h"
#include "level_tool/level_builder.h"
#include "level_tool/level_files.h"
#include "level_tool/road_geometry.h"
#include "level_tool/scene_writer.h"

namespace wr::level {
namespace {

constexpr double kPi = 3.14159265358979;

TEST(LevelTool, TheCheckedInSceneFilesAreExactlyWhatTheLevelDescriptionsGive) {
  const auto outputs = generateAll(WR_SOURCE_DIR);
  ASSERT_EQ(outputs.size(), 5u);
  for (const Output& out : outputs) {
    std::ifstream in(std::filesystem::path(WR_SOURCE_DIR) / out.path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(text.str() == out.text) << out.path << " was edited by hand or not regenerated: run wr_level_tool";
  }
}

TEST(LevelTool, ALoopIsItsStraightsAndTangentArcsAndSamplesWithoutJumps) {
  struct Case {
    double side, radius;
  } cases[] = {{40, 0}, {40, 8}, {40, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    const double h = c.side / 2;
    CentreLine line({{{-h, -h}, c.radius}, {{-h, h}, c.radius}, {{h, h}, c.radius}, {{h, -h}, c.radius}}, true, "square");
    EXPECT_NEAR(line.length(), 4 * (c.side - 2 * c.radius) + 2 * kPi * c.radius, 1e-9);
    const auto pts = line.sample(5, 10);
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const RoadPoint& a = pts[i];
      const RoadPoint& b = pts[(i + 1) % pts.size()];
      EXPECT_LE(distance(a.at, b.at), 5 + 1e-9) << i;
      // Round a curve the heading turns smoothly; only a sharp corner turns at once.
      double turn = std::fmod(b.yaw - a.yaw + 540, 360) - 180;
      if (c.radius > 0) {
        EXPECT_LT(std::abs(turn), 10.01) << i;
      }
      // Every point lies on the square's outline rounded by the radius.
      const double inX = std::max(0.0, std::abs(a.at.x) - (h - c.radius));
      const double inZ = std::max(0.0, std::abs(a.at.z) - (h - c.radius));
      const bool onStraight = std::abs(std::abs(a.at.x) - h) < 1e-6 || std::abs(std::abs(a.at.z) - h) < 1e-6;
      EXPECT_TRUE(onStraight || std::abs(std::hypot(inX, inZ) - c.radius) < 1e-6) << a.at.x << ", " << a.at.z;
    }
    // Driven in point order (north, then east): right-hand curves.
    if (c.radius > 0) {
      EXPECT_EQ(line.arcOf(1)->turn, 1);
    }
    EXPECT_EQ(line.at(line.length() + 3).along, line.at(3).along);  // a loop wraps round
  }
}

TEST(LevelTool, CurvesThatCannotFitAndDegenerateLinesAreRefused) {
  struct Case {
    std::vector<Corner> corners;
    bool closed;
    const char* says;
  } cases[] = {
      {{{{0, 0}, 0}, {{0, 20}, 12}, {{20, 20}, 12}, {{20, 0}, 0}}, true, "do not fit between them"},
      {{{{0, 0}, 0}, {{0, 0}, 0}, {{20, 20}, 0}}, true, "coincide"},
      {{{{0, 0}, 0}, {{10, 0}, 0}}, true, "too few points"},
  };
  for (const Case& c : cases) {
    try {
      CentreLine line(c.corners, c.closed, "Lane");
      ADD_FAILURE() << c.says;
    } catch (const RoadShapeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Lane"), std::string::npos) << e.what();
    }
  }
  // An open street ignores its end points' radii.
  CentreLine street({{{0, 0}, 50}, {{0, 30}, 5}, {{30, 30}, 50}}, false, "Street");
  EXPECT_NEAR(street.length(), 2 * (30 - 5) + kPi * 5 / 2, 1e-9);
}

Json loop(const std::string& extra = "") {
  return Json::parse(R"({"name": "Place", "keepClear": [[-5, -5, 5, 5]], "roads": [{"name": "Ring", "width": 10,
    "points": [[20, 0, 12, 26], [20, 100, 12], [100, 100, 12, 26], [100, 0, 12]],
    "traffic": {"count": 3, "maxSpeed": 30}}], "scenery": [)" + extra + "]}");
}

const Json* child(const Json& o, const std::string& name) {
  if (!o.contains("children")) return nullptr;
  for (const Json& c : o["children"])
    if (c.value("name", "") == name) return &c;
  return nullptr;
}

// A repository of one race level, whose race scene is given.
std::filesystem::path levelRepository(const std::string& raceScene) {
  const auto root = std::filesystem::temp_directory_path() / ("wr-level-tool-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "tools" / "levels");
  std::filesystem::create_directories(root / "assets" / "scenes");
  Json level = loop();
  level["mission"] = "Mission9";
  std::ofstream(root / "tools" / "levels" / "place.json") << level.dump();
  std::ofstream(root / "tools" / "levels" / "levels.json")
      << R"({"race": {"scene": "assets/scenes/race.json", "levels": [{"level": "place.json", "prefab": "assets/prefabs/level_9.json"}]}})";
  std::ofstream(root / "assets" / "scenes" / "race.json") << raceScene;
  return root;
}

TEST(LevelTool, ALevelIsATemplateOfItsOwnThatTheRaceSceneMustPlaceUnderItsMissionByThePlacesName) {
  const std::string placed = R"({"prefab": "prefabs/level_9.json", "name": "Place"})";
  {
    const auto root = levelRepository(R"({"objects": [{"name": "Mission9", "children": [{"name": "Cone"}, )" + placed + "]}]}");
    const auto outputs = generateAll(root);
    std::filesystem::remove_all(root);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].path, "assets/prefabs/level_9.json");
    // The template's root is the place; the cars find their paths from it.
    const Json prefab = Json::parse(outputs[0].text);
    EXPECT_EQ(prefab["root"]["name"], "Place");
    const Json& car = child(prefab["root"], "Traffic")->at("children")[0];
    EXPECT_EQ(car["overrides"][0]["path"], "Paths/" + car["name"].get<std::string>() + "Path");
  }
  struct Case {
    std::string scene;
    const char* says;
  } refused[] = {
      {R"({"objects": [{"name": "Mission8", "children": [)" + placed + "]}]}", "assets/scenes/race.json has no Mission9"},
      {R"({"objects": [{"name": "Mission9", "children": [{"name": "Place"}]}]})", "Mission9 does not place prefabs/level_9.json"},
      {R"({"objects": [{"name": "Mission9"}]})", "Mission9 does not place prefabs/level_9.json"},
      {R"({"objects": [{"name": "Mission9", "children": [{"prefab": "prefabs/level_9.json", "name": "Other"}]}]})",
       "Mission9 does not place prefabs/level_9.json as {\"prefab\": \"prefabs/level_9.json\", \"name\": \"Place\"}"},
  };
  for (const Case& c : refused) {
    const auto root = levelRepository(c.scene);
    try {
      generateAll(root);
      ADD_FAILURE() << c.says;
    } catch (const LevelError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    std::filesystem::remove_all(root);
  }
}

TEST(LevelTool, SceneryOnARoadOrOnThePlayersGroundAndCrowdedBrakeZonesFailTheBuildNamingThem) {
  struct Case {
    Json description;
    const char* says;
  } cases[] = {
      {loop(R"({"name": "Kiosk", "box": [22, 50, 2, 2, 2]})"), "scenery Kiosk stands on road Ring"},
      {loop(R"({"name": "Shed", "box": [0, 0, 2, 2, 2]})"), "scenery Shed covers ground kept clear"},
      {loop(R"({"name": "Odd", "sphere": [0, 0]})"), "scenery Odd: needs box, row, trees, flat or kind"},
      {Json::parse(R"({"name": "P", "roads": [{"name": "Tight", "points": [[0, 0, 12, 26], [0, 40, 12, 26], [40, 40, 12, 26], [40, 0, 12, 26]]}]})"),
       "road Tight: the brake zones of points"},
      {Json::parse(R"({"name": "P", "roads": [{"name": "Sharp", "points": [[0, 0, 0, 26], [0, 90], [90, 90], [90, 0]]}]})"),
       "road Sharp: a brake limit on point 0, which has no curve"},
      {Json::parse(R"({"name": "P", "roads": [{"name": "Lane", "closed": false, "points": [[0, 10], [0, 90]], "traffic": {"count": 1}}]})"),
       "road Lane: traffic needs a closed loop"},
      {Json::parse(R"({"name": "P", "roads": [{"name": "Far", "points": [[250, 0], [250, 90], [295, 90], [295, 0]]}]})"),
       "road Far lies off the ground"},
  };
  for (const Case& c : cases) {
    try {
      buildPlace(c.description, BuildSettings{}, "place.json");
      ADD_FAILURE() << c.says;
    } catch (const LevelError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("place.json: ", 0), 0u) << e.what();
    }
  }
}

TEST(LevelTool, EachCarSetsOffTowardsAWaypointAheadOnItsOwnLoopAndZonesSitBeforeTheirCurves) {
  BuildSettings settings;
  settings.referenceRoot = "Mission9/Place/";
  const Json place = buildPlace(loop(), settings, "place.json");
  const Json& cars = child(place, "Traffic")->at("children");
  const Json& paths = child(place, "Paths")->at("children");
  ASSERT_EQ(cars.size(), 3u);
  ASSERT_EQ(paths.size(), 3u);
  for (std::size_t i = 0; i < cars.size(); ++i) {
    const Json& car = cars[i];
    SCOPED_TRACE(car["name"].get<std::string>());
    const Json& engine = car["overrides"][0];
    EXPECT_EQ(engine["component"], "CarPropEngine");
    EXPECT_EQ(engine["path"], "Mission9/Place/Paths/" + car["name"].get<std::string>() + "Path");
    EXPECT_EQ(engine["maxSpeed"], 30);
    const Json& nodes = paths[i]["children"];
    ASSERT_GT(nodes.size(), 20u);
    // The first waypoint lies ahead of the car, and further than the distance at which it
    // would be passed at once.
    const double yaw = car["rotation"][1].get<double>() * kPi / 180;
    const double dx = nodes[0]["position"][0].get<double>() - car["position"][0].get<double>();
    const double dz = nodes[0]["position"][2].get<double>() - car["position"][2].get<double>();
    EXPECT_GT(dx * std::sin(yaw) + dz * std::cos(yaw), 2);
    EXPECT_GT(std::hypot(dx, dz), settings.lookAhead);
    EXPECT_LT(std::hypot(dx, dz), 20);
    // Consecutive waypoints are more than the passing distance apart, so none is skipped.
    for (std::size_t k = 0; k < nodes.size(); ++k) {
      const Json& a = nodes[k]["position"];
      const Json& b = nodes[(k + 1) % nodes.size()]["position"];
      const double d = std::hypot(a[0].get<double>() - b[0].get<double>(), a[2].get<double>() - b[2].get<double>());
      EXPECT_GT(d, 5);
      EXPECT_LE(d, 10.01);
    }
  }
  // Two limits, two zones; each straddles the road just before its curve (the curve of point
  // 0 starts 12 m before it, coming from (100, 0) westwards).
  const Json& zones = child(place, "BrakeZones")->at("children");
  ASSERT_EQ(zones.size(), 2u);
  const Json& z = zones[0];
  EXPECT_EQ(z["tag"], "BrakeZone");
  EXPECT_EQ(z["layer"], settings.volumeLayer);
  EXPECT_EQ(z["components"][1]["maxSpeedLimit"], 26);
  const double along = z["components"][0]["size"][2];
  const double centreX = z["position"][0];
  EXPECT_GT(centreX + along / 2, 32 + 20 - 1e-6);  // from 20 m before the curve
  EXPECT_LT(centreX - along / 2, 32);               // into it
  EXPECT_NEAR(z["position"][2].get<double>(), 0, 4);
  // The road volume is a trigger mesh on the layer the cars' rays skip.
  for (const char* name : {"RoadVolume"}) {
    const Json* v = child(place, name);
    ASSERT_NE(v, nullptr) << name;
    EXPECT_EQ((*v)["layer"], settings.volumeLayer);
    EXPECT_EQ((*v)["components"][0]["isTrigger"], true);
    EXPECT_EQ((*v)["components"][0]["triangles"].size() % 3, 0u);
  }
}

TEST(LevelTool, EveryKindStandsOnTheGroundAndOnlySolidOnesStopAVehicle) {
  struct Case {
    const char* kind;
    bool collider;
    bool painted;  // a random colour of its own on its first renderer
  } cases[] = {
      {"building", true, false}, {"tree", true, false},      {"lamp", true, false},      {"bench", false, false},
      {"bin", false, false},     {"sign", false, false},     {"busStop", true, false},   {"trafficLight", true, false},
      {"cabin", true, false},    {"container", true, true},  {"car", true, true},        {"excavator", true, false},
      {"mixer", true, false},    {"crane", true, false},     {"pallets", true, false},   {"pipes", true, false},
      {"heap", true, false},     {"conveyor", false, false}, {"silo", true, false},      {"boat", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    for (bool solid : {true, false}) {
      // Turned and stacked, as the levels use them, well inside the ring road.
      const Json item = {{"name", "It"}, {"kind", c.kind}, {"at", {{60, 50, 30}}}, {"levels", {2}}, {"solid", solid}};
      const Json place = buildPlace(loop(item.dump()), BuildSettings{}, "place.json");
      const Json& it = child(place, "Scenery")->at("children")[0];
      EXPECT_EQ(it["position"], Json::parse("[60, 0, 50]"));
      bool hasCollider = false, painted = false;
      std::string firstRenderer;
      for (const Json& comp : it["components"]) {
        hasCollider |= comp["type"] == "BoxCollider";
        painted |= comp["type"] == "RandomMaterialColor";
      }
      EXPECT_EQ(hasCollider, c.collider && solid);
      EXPECT_EQ(painted, c.painted);
      EXPECT_EQ(groundingFault(place), "");
    }
  }
  // A stacked container is painted apart from the one it stands on.
  const Json place = buildPlace(loop(R"({"name": "Box", "kind": "container", "at": [[60, 50]], "levels": [2]})"), BuildSettings{}, "p");
  const Json& upper = child(child(place, "Scenery")->at("children")[0], "Level1")->at("components");
  EXPECT_EQ(upper.back()["type"], "RandomMaterialColor");
  // A shop's awning and front door are painted, its walls keep the street's colours.
  const Json shops = buildPlace(loop(R"({"name": "Shop", "kind": "building", "row": {"from": [50, 30], "to": [50, 70], "count": 3},
      "size": [6, 7, 8], "shop": true, "colors": [[0.1, 0.2, 0.3], [0.4, 0.5, 0.6]]})"), BuildSettings{}, "p");
  const Json& row = child(shops, "Scenery")->at("children");
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[1]["components"][1]["color"], Json::parse("[0.4, 0.5, 0.6]"));
  EXPECT_EQ(row[2]["components"][1]["color"], Json::parse("[0.1, 0.2, 0.3]"));
  for (const char* part : {"Awning", "Door"}) {
    ASSERT_NE(child(row[0], part), nullptr) << part;
    EXPECT_EQ(child(row[0], part)->at("components").back()["type"], "RandomMaterialColor") << part;
  }
}

TEST(LevelTool, TheGroundingCheckFindsWhatFloatsHangsOrSinks) {
  // One scenery item with a body on the ground and a part of it placed as given.
  auto withPart = [](const std::string& part) {
    return Json::parse(R"({"name": "P", "children": [{"name": "Scenery", "children": [{"name": "Thing", "position": [5, 0, 5],
        "components": [{"type": "MeshRenderer", "size": [2, 2, 2], "offset": [0, 1, 0]}], "children": [)" + part + "]}]}]}");
  };
  struct Case {
    std::string part;
    const char* says;  // empty: it stands
  } cases[] = {
      // A roof on its walls, turned: held up.
      {R"({"name": "Roof", "position": [0, 2, 0], "rotation": [0, 0, 45], "components": [{"type": "MeshRenderer", "size": [1.4, 1.4, 2]}]})", ""},
      // A lamp head a metre above the body, touching nothing.
      {R"({"name": "Head", "position": [0, 3.5, 0], "components": [{"type": "MeshRenderer", "size": [1, 1, 1]}]})",
       "Scenery/Thing/Head hangs in the air 3.00 m up"},
      // A long beam turned upright through the body reaches a metre under the ground.
      {R"({"name": "Beam", "position": [0, 1, 0], "rotation": [0, 0, 90], "components": [{"type": "MeshRenderer", "size": [4, 0.2, 0.2]}]})",
       "Scenery/Thing/Beam sinks 1.00 m into the ground"},
      // Scaled by its object, a small box reaches down as far as a big one.
      {R"({"name": "Foot", "position": [0, 0.5, 0], "scale": [1, 3, 1], "components": [{"type": "MeshRenderer"}]})",
       "Scenery/Thing/Foot sinks 1.00 m into the ground"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    const std::string fault = groundingFault(withPart(c.part));
    if (std::string(c.says).empty()) {
      EXPECT_EQ(fault, "");
    } else {
      EXPECT_EQ(fault.rfind(c.says, 0), 0u) << fault;
    }
  }
  // A whole item lifted off the ground fails the build, naming it.
  try {
    buildPlace(loop(R"({"name": "Shed", "box": [60, 50, 2, 2, 2], "y": 0.5})"), BuildSettings{}, "place.json");
    ADD_FAILURE() << "a floating shed";
  } catch (const LevelError& e) {
    EXPECT_EQ(std::string(e.what()), "place.json: Scenery/Shed floats 0.50 m above the ground");
  }
}

TEST(LevelTool, KindsKeepTheirWholeFootprintOffRoadsThePlayersGroundAndEachOther) {
  struct Case {
    const char* item;
    const char* says;
  } cases[] = {
      // The excavator's boom reaches forward onto the road; turned away from it, it fits.
      {R"({"name": "Digger", "kind": "excavator", "at": [[28, 50, -90]]})", "scenery Digger0 stands on road Ring"},
      {R"({"name": "Lamp", "kind": "lamp", "at": [[4.9, 0]]})", "scenery Lamp0 covers ground kept clear"},
      {R"({"name": "Fence", "kind": "fence", "row": {"from": [60, 20], "to": [60, 98]}})", "scenery Fence stands on road Ring"},
      {R"({"name": "Fence", "kind": "fence", "at": [[60, 50]]})", "scenery Fence: a fence runs along a row"},
      {R"({"name": "Ufo", "kind": "saucer", "at": [[60, 50]]})", "scenery Ufo: no kind saucer"},
      // Two items on one spot, the second turned: they would stand inside each other.
      {R"({"name": "Hut", "box": [60, 50, 4, 3, 4]}, {"name": "Van", "kind": "car", "at": [[62.5, 52.5, 45]]})",
       "scenery Van0 stands inside Hut"},
  };
  for (const Case& c : cases) {
    try {
      buildPlace(loop(c.item), BuildSettings{}, "place.json");
      ADD_FAILURE() << c.says;
    } catch (const LevelError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  EXPECT_NO_THROW(buildPlace(loop(R"({"name": "Digger", "kind": "excavator", "at": [[28, 50, 0]]})"), BuildSettings{}, "p"));
  // Side by side, touching, is not inside.
  EXPECT_NO_THROW(buildPlace(loop(R"({"name": "Row", "kind": "container", "row": {"from": [60, 30], "to": [60, 42], "count": 3}})"),
                             BuildSettings{}, "p"));
}

TEST(LevelTool, NumbersAreWrittenShortAndStable) {
  const Json j = Json::parse(R"({"a": [0.1, 2.0, -0.00001, 3], "b": {"c": 1.23456789}, "d": []})");
  EXPECT_EQ(writeScene(j), "{\n \"a\": [0.1, 2, 0, 3],\n \"b\": {\n  \"c\": 1.2346\n },\n \"d\": []\n}\n");
  EXPECT_EQ(writeScene(Json::parse(writeScene(j))), writeScene(j));
}

// A small network: a street from the south meets a two-way ring road at a junction, and one car
// loops round the ring in its kerb lane.
Json network(const std::string& roads, const std::string& traffic, const std::string& junctions = "") {
  return Json::parse(R"({"name": "Place", "noTraffic": [[-20, 150, 20, 200]],
    "junctions": [{"name": "South", "at": [0, 40]}, {"name": "North", "at": [0, 120]})" +
                     junctions + R"(],
    "roads": [{"name": "Gate", "closed": false, "width": 10, "barriers": "both", "points": [[0, -10], "South"]},
              {"name": "Ring", "width": 12, "lanes": [1, 1], "barriers": "both",
               "points": [[-30, 40, 10], "South", [30, 40, 10], [30, 120, 10], "North", [-30, 120, 10]]})" +
                     roads + R"(],
    "traffic": [)" + traffic +
                     "]}");
}
const std::string kRingCar =
    R"({"name": "Loop", "via": ["South", [30, 80], "North", [-30, 80]], "count": 2, "speeds": [30, 40]})";

TEST(LevelTool, ARoutesCarsKeepToTheirLaneThroughTheJunctionsAndBarriersStopWhereARoadComesIn) {
  const Json place = buildPlace(network("", kRingCar), BuildSettings{}, "place.json");
  // Each car a path of its own round the ring, in the lane on its right: 3 m out from the
  // middle of a 12 m road with a lane each way.
  const Json& cars = child(place, "Traffic")->at("children");
  ASSERT_EQ(cars.size(), 2u);
  EXPECT_EQ(cars[0]["overrides"][0]["maxSpeed"], 30);
  EXPECT_EQ(cars[1]["overrides"][0]["maxSpeed"], 40);
  for (const Json& path : child(place, "Paths")->at("children"))
    for (const Json& w : path["children"]) {
      const double x = w["position"][0], z = w["position"][2];
      // On a straight side the lane lies 3 m outside the ring's centre line (driven anticlockwise).
      if (std::abs(x) < 15 && std::abs(z - 40) < 5) {
        EXPECT_NEAR(z, 37, 0.01) << x;
      }
      if (std::abs(z - 80) < 25 && x > 0) {
        EXPECT_NEAR(x, 33, 0.01) << z;
      }
    }
  // The junction's pad, and no barrier on it: the ring's outer barrier has a gap where the
  // gate street comes in, the inner one runs on.
  EXPECT_NE(child(*child(place, "Roads"), "SouthPad"), nullptr);
  for (const Json& b : child(place, "Barriers")->at("children")) {
    const double x = b["position"][0], z = b["position"][2];
    const double halfLength = b["components"][0]["size"][2].get<double>() / 2;
    const bool alongSouthSide = std::abs(z - 33.7) < 0.5 && std::abs(b["rotation"][1].get<double>() - 90) < 1;
    if (alongSouthSide) {
      EXPECT_FALSE(std::abs(x) < halfLength + 8) << b["name"] << " closes the junction";
    }
  }
}

// The ring gives way where the gate street comes in: a line on each of its approaches over the
// kerb lane that way, whose crossing is the junction's middle; the gate street has none. The yard
// is kept free of traffic by a volume over it.
TEST(LevelTool, AJunctionPutsGiveWayLinesOnTheRoadItNamesAndTheYardKeepsTrafficOut) {
  Json description = network("", kRingCar);
  description["junctions"][0]["giveWay"] = {"Ring"};
  const Json place = buildPlace(description, BuildSettings{}, "place.json");
  std::vector<const Json*> lines;
  const Json* keepOut = nullptr;
  for (const Json& z : child(place, "BrakeZones")->at("children")) {
    for (const Json& c : z["components"]) {
      if (c["type"] == "GiveWayZone") lines.push_back(&z);
      if (c["type"] == "TrafficKeepOut") keepOut = &z;
    }
  }
  ASSERT_EQ(lines.size(), 2u);
  for (const Json* z : lines) {
    SCOPED_TRACE((*z)["name"].get<std::string>());
    EXPECT_EQ((*z)["layer"], BuildSettings{}.volumeLayer);
    const Json& box = (*z)["components"][0];
    const Json& line = (*z)["components"][1];
    EXPECT_TRUE(box["isTrigger"].get<bool>());
    const double yaw = (*z)["rotation"][1].get<double>() * M_PI / 180;
    const double ox = line["crossingOffset"][0], oz = line["crossingOffset"][2];
    const double px = (*z)["position"][0], pz = (*z)["position"][2];
    EXPECT_NEAR(px + ox * std::cos(yaw) + oz * std::sin(yaw), 0, 0.01) << "the crossing is the junction's middle";
    EXPECT_NEAR(pz - ox * std::sin(yaw) + oz * std::cos(yaw), 40, 0.01);
    EXPECT_NEAR(std::abs(pz - 40), 3, 0.01) << "over the kerb lane, 3 m out from the ring's middle";
    EXPECT_NEAR(box["size"][0].get<double>(), 6, 0.01) << "one lane wide";
    EXPECT_NEAR(std::abs(px), oz, 0.01) << "along the ring, before the junction";
    EXPECT_GT(line["clearRadius"].get<double>(), oz - box["size"][2].get<double>() / 2) << "past the pad's edge";
  }
  EXPECT_LT((*lines[0])["position"][0].get<double>() * (*lines[1])["position"][0].get<double>(), 0) << "one each side";
  ASSERT_NE(keepOut, nullptr);
  EXPECT_EQ((*keepOut)["position"][0], 0);
  EXPECT_EQ((*keepOut)["position"][2], 175);
  EXPECT_EQ((*keepOut)["components"][0]["size"][0], 40);

  description["junctions"][1]["giveWay"] = {"Gate"};
  try {
    buildPlace(description, BuildSettings{}, "place.json");
    ADD_FAILURE() << "a line on a road the junction does not have";
  } catch (const LevelError& e) {
    EXPECT_NE(std::string(e.what()).find("junction North: road Gate gives way there but does not run through it"),
              std::string::npos)
        << e.what();
  }
}

TEST(LevelTool, ARouteOffItsRoadOrIntoTheYardAndAJunctionWithoutRoomAreRefusedNamingThem) {
  struct Case {
    const char* what;
    Json description;
    const char* says;
  } cases[] = {
      {"a lane the road does not have",
       network("", R"({"name": "Loop", "via": ["South", [30, 80], "North", [-30, 80]], "lane": 1, "count": 1})"),
       "route Loop leaves its road: Ring has 1 lane(s)"},
      {"stops no road joins", network("", R"({"name": "Loop", "via": ["South", [30, 80], [80, 80]], "count": 1})"),
       "route Loop: no road runs from (30, 80) to (80, 80)"},
      {"a turn at no junction",
       network(R"(, {"name": "Spur", "closed": false, "width": 10, "points": [[30, 60], [60, 60]]})",
               R"({"name": "Loop", "via": ["South", [30, 60], [60, 60], [30, 60]], "count": 1})"),
       "route Loop: it turns at (30, 60), which is no junction"},
      {"traffic into the yard",
       network(
           R"(, {"name": "YardLoop", "width": 12, "points": [[-14, 132, 10], [14, 132, 10], [14, 180, 10], [-14, 180, 10]]})",
           R"({"name": "Loop", "via": [[0, 132], [14, 156], [0, 180], [-14, 156]], "count": 1})"),
       "route Loop enters ground kept free of traffic"},
      {"a road that curves on the junction",
       network(R"(, {"name": "Bend", "closed": false, "width": 10, "points": [[60, 0], [60, 40, 16], "East"]},
                  {"name": "Stub", "closed": false, "width": 10, "points": ["East", [80, 0]]})",
               "", R"(, {"name": "East", "at": [80, 40]})"),
       "junction East: road Bend curves within 4 m of it"},
      {"junctions too close",
       network(R"(, {"name": "Cross", "closed": false, "width": 10, "points": [[12, 20], "Near"]})", "",
               R"(, {"name": "Near", "at": [12, 40]})"),
       "junctions South and Near lie 12 m apart"},
      {"roads meeting too sharply",
       network(R"(, {"name": "Slant", "closed": false, "width": 10, "points": [[-50, 45], "West"]})", "",
               R"(, {"name": "West", "at": [-30, 80]})"),
       "junction West: roads Ring and Slant meet too sharply there (29 degrees"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      buildPlace(c.description, BuildSettings{}, "place.json");
      ADD_FAILURE() << c.says;
    } catch (const LevelError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("place.json"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace wr::level
