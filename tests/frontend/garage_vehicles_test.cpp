// The garage's vehicles are the race's player vehicles, in the race's order, and the two that
// only the garage sells (the dump truck and the service van) drive a race of their own: the race
// creates the one bought, and it pulls away, stops and turns without rolling over.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "game/game_components.h"
#include "platform/engine.h"
#include "platform/math.h"
#include "platform/physics/rigid_body.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/transform.h"
#include "race/race_controller.h"
#include "support/engine_fixture.h"
#include "vehicle/car_controller.h"

namespace wr::test {
namespace {

nlohmann::json readAsset(const std::string& path) {
  std::ifstream in(std::string(WR_DEFAULT_ASSET_DIR) + "/" + path);
  return nlohmann::json::parse(in);
}

// The player vehicles a scene's race controller lists.
std::vector<std::string> racePlayerCars(const nlohmann::json& scene) {
  for (const auto& o : scene["objects"])
    for (const auto& c : o.value("components", nlohmann::json::array()))
      if (c["type"] == "RaceController") return c["playerCars"].get<std::vector<std::string>>();
  return {};
}

TEST(FrontEndGarageVehicles, TheGarageShowsTheRacesPlayerVehiclesInTheRacesOrder) {
  std::vector<std::string> garage;
  const nlohmann::json menu = readAsset("scenes/main_menu.json");
  for (const auto& o : menu["objects"]) {
    if (o.value("name", "") != "Garage3D") continue;
    for (const auto& part : o["children"])
      if (part["name"] == "Turntable")
        for (const auto& car : part["children"]) garage.push_back(car["children"][0]["prefab"]);
  }
  ASSERT_EQ(garage.size(), 5u);
  // Index 0 is vehicle 1 and every index is the race's vehicle of the same index ("ActiveCar").
  const std::vector<std::string> race = racePlayerCars(readAsset("scenes/race.json"));
  ASSERT_FALSE(race.empty());
  ASSERT_LE(race.size(), garage.size());
  for (std::size_t i = 0; i < race.size(); ++i) EXPECT_EQ(garage[i], race[i]) << i;
  // Until the race lists all five, the test race of this folder plays the garage's whole list.
  std::ifstream in(WR_TEST_DATA_DIR "/front/race_five_cars.json");
  EXPECT_EQ(racePlayerCars(nlohmann::json::parse(in)), garage);
}

class FrontEndRaceWithABoughtVehicle : public ::testing::Test {
 protected:
  FrontEndRaceWithABoughtVehicle() {
    registerGameComponents();
    env.engine().setBuildOrder({{"RaceFiveCars", "../tests/data/front/race_five_cars.json"}});
  }
  void hold(float steer, float pedal) {
    env.engine().input().setAxis("Horizontal", steer);
    env.engine().input().setAxis("Vertical", pedal);
  }
  EngineFixture env;
};

TEST_F(FrontEndRaceWithABoughtVehicle, TheNewVehiclesDriveTheRace) {
  for (auto [activeCar, name] : {std::pair{3, "DumpTruck"}, std::pair{4, "ServiceVan"}}) {
    SCOPED_TRACE(name);
    env.prefs().setInt("LevelChosen", 1);
    env.prefs().setInt("ActiveCar", activeCar);
    ASSERT_TRUE(env.engine().loadSceneNow("RaceFiveCars"));
    auto* race = env.engine().activeScene()->findComponent<RaceController>();
    ASSERT_NE(race, nullptr);
    SceneObject* car = race->playerCar();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name(), name);
    auto* body = car->getComponent<RigidBody>();
    auto* drive = car->getComponent<CarController>();
    for (int i = 0; i < 60 * 20 && !race->startClock; ++i) env.frames(1);
    ASSERT_TRUE(race->startClock);
    ASSERT_TRUE(drive->controlsEnabled);
    hold(0, 1);
    env.runReal(6);
    const float kmh = glm::length(body->velocity()) * 3.6f;
    EXPECT_GT(kmh, 40) << "pulls away";
    hold(0, -1);
    env.runReal(8);
    EXPECT_LT(glm::dot(body->velocity(), car->transform().forward()), 1.0f) << "stops";
    hold(1, 1);
    float lowestUp = 1;
    for (int i = 0; i < 360; ++i) {
      env.frames(1);
      lowestUp = std::min(lowestUp, car->transform().up().y);
    }
    EXPECT_GT(lowestUp, 0.85f) << "full lock without rolling over";
    hold(0, 0);
  }
}

}  // namespace
}  // namespace wr::test
