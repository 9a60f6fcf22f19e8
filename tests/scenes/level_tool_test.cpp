// The level tool: the curved centre lines it builds roads on, the checks that keep a level
// drivable, what it makes of a road, and the checked-in scene files being exactly its output.
#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "level_tool/level_builder.h"
#include "level_tool/road_geometry.h"

namespace wr::level {
namespace {

constexpr double kPi = 3.14159265358979;

TEST(LevelTool, TheCheckedInSceneFilesAreExactlyWhatTheLevelDescriptionsGive) {
  const auto outputs = generateAll(WR_SOURCE_DIR);
  ASSERT_EQ(outputs.size(), 2u);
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

TEST(LevelTool, SceneryOnARoadOrOnThePlayersGroundAndCrowdedBrakeZonesFailTheBuildNamingThem) {
  struct Case {
    Json description;
    const char* says;
  } cases[] = {
      {loop(R"({"name": "Kiosk", "box": [22, 50, 2, 2, 2]})"), "scenery Kiosk stands on road Ring"},
      {loop(R"({"name": "Shed", "box": [0, 0, 2, 2, 2]})"), "scenery Shed covers ground kept clear"},
      {loop(R"({"name": "Odd", "sphere": [0, 0]})"), "scenery Odd: needs box, row, trees or flat"},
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

TEST(LevelTool, NumbersAreWrittenShortAndStable) {
  const Json j = Json::parse(R"({"a": [0.1, 2.0, -0.00001, 3], "b": {"c": 1.23456789}, "d": []})");
  EXPECT_EQ(writeScene(j), "{\n \"a\": [0.1, 2, 0, 3],\n \"b\": {\n  \"c\": 1.2346\n },\n \"d\": []\n}\n");
  EXPECT_EQ(writeScene(Json::parse(writeScene(j))), writeScene(j));
}

}  // namespace
}  // namespace wr::level
