#pragma once
// Small traffic scenes from text: flat ground, a waypoint loop and traffic cars built from the
// shipped templates, on the simulated clock.
#include <string>
#include <vector>

#include "game/game_components.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"
#include "traffic/car_prop_engine.h"

namespace wr::test {

inline std::string vec(const Vec3& v) {
  return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

// A loop object named `name` with one waypoint child per point.
inline std::string pathObject(const std::string& name, const std::vector<Vec3>& points) {
  std::string s = R"({"name": ")" + name + R"(", "components": [{"type": "Path"}], "children": [)";
  for (std::size_t i = 0; i < points.size(); ++i)
    s += std::string(i ? ", " : "") + R"({"name": "N)" + std::to_string(i) + R"(", "position": )" + vec(points[i]) + "}";
  return s + "]}";
}

// A copy of a traffic template on `path`, with extra overrides of its CarPropEngine ("..." text).
// Its top speed is the template's or the overrides' as it stands, unless they give a spread.
inline std::string carObject(const std::string& name, const Vec3& at, float headingDegrees, const std::string& path,
                             std::string engineFields = "", const std::string& prefab = "prefabs/traffic_car.json") {
  if (engineFields.find("topSpeedSpread") == std::string::npos)
    engineFields = "\"topSpeedSpread\": 0" + (engineFields.empty() ? "" : ", " + engineFields);
  return R"({"prefab": ")" + prefab + R"(", "name": ")" + name + R"(", "position": )" + vec(at) +
         R"(, "rotation": [0, )" + std::to_string(headingDegrees) + R"(, 0], "overrides": [{"component": "CarPropEngine", "path": ")" +
         path + "\"" + (engineFields.empty() ? "" : ", " + engineFields) + "}]}";
}

inline std::string groundObject(const std::string& tag = "Track", float size = 600) {
  return R"({"name": "Ground", "tag": ")" + tag + R"(", "components": [{"type": "MeshCollider", "size": [)" +
         std::to_string(size) + ", " + std::to_string(size) + R"(], "tileSize": 20}]})";
}

inline std::string sceneText(const std::string& name, const std::vector<std::string>& objects) {
  std::string s = R"({"name": ")" + name + R"(", "objects": [)";
  for (std::size_t i = 0; i < objects.size(); ++i) s += (i ? ",\n" : "") + objects[i];
  return s + "]}";
}

struct TrafficFixture {
  EngineFixture fx;
  TrafficFixture() { registerGameComponents(); }
  Engine& engine() { return fx.engine(); }
  Scene& scene() { return *fx.engine().activeScene(); }
  Scene& load(const std::string& name, const std::vector<std::string>& objects) {
    return fx.sceneFromText(sceneText(name, objects), "traffic_fixture.json");
  }
  CarPropEngine& car(const std::string& name) { return *scene().find(name)->getComponent<CarPropEngine>(); }
  // One physics step per frame at time scale 1.
  void steps(int n) { fx.frames(n, 0.02); }
};

}  // namespace wr::test
