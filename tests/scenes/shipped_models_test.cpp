// The shipped content's models: every model file a scene or template names loads, and every
// node it names (its far form's too) is in it, both as the files say and as the game builds them (each player
// vehicle in the race, the menu's town); and every file in assets/models is named somewhere.
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/game_components.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model_cache.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

namespace fs = std::filesystem;

struct Reference {
  std::string file;  // the scene or template naming it
  std::string model, node;
  bool namesNode;  // an override may change the file and keep the template's node
};

std::vector<Reference> referencesIn(const fs::path& assets) {
  std::vector<Reference> found;
  for (const char* folder : {"scenes", "prefabs"}) {
    for (const auto& entry : fs::recursive_directory_iterator(assets / folder)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path());
      const nlohmann::json doc = nlohmann::json::parse(in);
      const std::string name = fs::relative(entry.path(), assets).string();
      std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_object()) {
          const bool renderer = j.value("type", "") == "MeshRenderer" || j.value("component", "") == "MeshRenderer";
          if (renderer && j.contains("model")) {
            found.push_back({name, j["model"].get<std::string>(), j.value("node", ""), j.contains("node")});
            if (j.contains("farNode")) found.push_back({name, j["model"].get<std::string>(), j["farNode"], true});
          }
          for (const auto& [key, value] : j.items()) walk(value);
        } else if (j.is_array()) {
          for (const auto& value : j) walk(value);
        }
      };
      walk(doc);
    }
  }
  return found;
}

TEST(ShippedModels, EveryModelAndNodeTheScenesAndTemplatesNameLoads) {
  const fs::path assets = WR_DEFAULT_ASSET_DIR;
  const std::vector<Reference> refs = referencesIn(assets);
  std::set<std::string> named;
  for (const Reference& r : refs) {
    SCOPED_TRACE(r.file + " names " + r.model + " node \"" + r.node + "\"");
    named.insert(r.model);
    const auto found = ModelCache::global().find(assets, assets, r.model, r.namesNode ? r.node : "");
    EXPECT_NE(found.mesh, nullptr) << found.error;
  }
  // Each of the tool's files is drawn by something, and the vehicles are among them.
  for (const auto& entry : fs::directory_iterator(assets / "models"))
    EXPECT_TRUE(named.count("models/" + entry.path().filename().string())) << entry.path() << " is named nowhere";
  for (const char* vehicle : {"crane_truck", "fire_truck", "pickup", "dump_truck", "service_van"})
    EXPECT_TRUE(named.count("models/" + std::string(vehicle) + ".glb")) << vehicle;
}

TEST(ShippedModels, TheBuiltVehiclesAndTownDrawTheirModelsAndNoFallbackBox) {
  registerGameComponents();
  test::EngineFixture fx;
  std::string error;
  ASSERT_TRUE(fx.engine().loadBuildOrder(error)) << error;
  std::vector<std::string> faults;
  fx.engine().log().addSink([&](const LogLine& line) {
    if (line.tag == "MeshRenderer") faults.push_back(line.text);
  });
  auto drawn = [&](const char* what) {
    int models = 0;
    fx.engine().activeScene()->forEachComponent<MeshRenderer>([&](MeshRenderer& r) {
      if (r.model.empty() || !r.object().activeInHierarchy()) return;
      ++models;
      EXPECT_NE(r.modelMesh(), nullptr) << what << ": " << r.object().name() << " " << r.model << " " << r.node;
    });
    return models;
  };
  for (int car = 0; car < 5; ++car) {
    SCOPED_TRACE(car);
    fx.prefs().setInt("LevelChosen", 1);
    fx.prefs().setInt("ActiveCar", car);
    ASSERT_TRUE(fx.engine().loadSceneNow("Race"));
    fx.frames(1);
    // Body, cab, four wheels and the crane's two parts at least.
    EXPECT_GE(drawn("race"), 8);
  }
  ASSERT_TRUE(fx.engine().loadSceneNow("MainMenu"));
  fx.frames(1);
  EXPECT_GT(drawn("main menu"), 0);
  EXPECT_TRUE(faults.empty()) << faults.front();
}

}  // namespace
}  // namespace wr
