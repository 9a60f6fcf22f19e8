// The levels as the race scene holds them: each level brings only its own traffic, every car
// has a loop to drive and starts on the road, the volumes the cars drive through are hidden
// from their rays, every brake zone carries its limit, and the traffic keeps off the player's
// mission ground.
#include <gtest/gtest.h>

#include "game/game_components.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/scene.h"
#include "race/race_controller.h"
#include "support/engine_fixture.h"
#include "traffic/car_prop_engine.h"
#include "traffic/max_speed_limiter.h"

namespace wr {
namespace {

constexpr int kRace = 4;

struct RaceLevel {
  test::EngineFixture fx;
  Scene* scene = nullptr;
  explicit RaceLevel(int level) {
    registerGameComponents();
    std::string error;
    EXPECT_TRUE(fx.engine().loadBuildOrder(error)) << error;
    fx.prefs().setInt("LevelChosen", level);
    EXPECT_TRUE(fx.engine().loadSceneNow(kRace));
    scene = fx.engine().activeScene();
  }
};

class LevelScene : public ::testing::TestWithParam<int> {};

TEST_P(LevelScene, OnlyTheLevelsOwnTrafficDrivesEachCarOnALoopOfItsOwnFromTheRoad) {
  const int level = GetParam();
  RaceLevel r(level);
  Scene& scene = *r.scene;
  const std::string mission = "Mission" + std::to_string(level) + "/";
  r.fx.frames(1);
  const auto cars = scene.findComponents<CarPropEngine>();
  ASSERT_GE(cars.size(), 6u);
  ASSERT_LE(cars.size(), 20u);
  for (CarPropEngine* car : cars) {
    SCOPED_TRACE(car->object().path());
    EXPECT_EQ(car->object().path().rfind(mission, 0), 0u) << "another level's car";
    EXPECT_EQ(car->object().tag(), "Enemy");
    EXPECT_TRUE(car->controlsEnabled);
    ASSERT_NE(car->path, nullptr);
    EXPECT_GE(car->nodes.size(), 20u);
    for (CarPropEngine* other : cars)
      if (other != car) {
        EXPECT_NE(other->path, car->path) << "two cars share a loop's start";
      }
    // No car starts within passing distance of its first waypoint or facing away from it.
    const Vec3 first = car->object().transform().inverseTransformPoint(car->nodes[0]->position());
    EXPECT_GT(first.z, 2);
    EXPECT_GT(glm::length(first), 8);
  }
  // A few seconds on: every car still on its road, at its own top speed or a zone's limit.
  r.fx.runReal(4);
  for (CarPropEngine* car : cars) {
    SCOPED_TRACE(car->object().path());
    EXPECT_FALSE(car->circuitOut);
    EXPECT_FALSE(car->isDrivingBackwards);
    EXPECT_LE(car->maxSpeed, car->originalMaxSpeed);
    EXPECT_GT(car->currentSpeed, 10);
  }
}

TEST_P(LevelScene, TheVolumesCarsDriveThroughAreHiddenFromTheirRaysAndEveryBrakeZoneHasALimit) {
  RaceLevel r(GetParam());
  Scene& scene = *r.scene;
  r.fx.frames(1);
  const float top = scene.findComponents<CarPropEngine>().front()->originalMaxSpeed;
  int zones = 0;
  for (const char* tag : {"Circuit", "BrakeZone", "Terrain"}) {
    for (SceneObject* o : scene.findAllWithTag(tag)) {
      auto* c = o->getComponent<Collider>();
      if (!c || !c->isTrigger) continue;  // the solid ground and the player's slabs
      SCOPED_TRACE(o->path());
      EXPECT_EQ(o->layer(), kRayIgnoredLayer);
      if (std::string(tag) == "BrakeZone") {
        ++zones;
        auto* limiter = o->getComponent<MaxSpeedLimiter>();
        ASSERT_NE(limiter, nullptr);
        EXPECT_GT(limiter->maxSpeedLimit, 10);
        EXPECT_LE(limiter->maxSpeedLimit, top);
      }
    }
  }
  EXPECT_GE(zones, 4);
}

TEST_P(LevelScene, TheTrafficKeepsOffTheStartAndTheMissionsZones) {
  const int level = GetParam();
  RaceLevel r(level);
  Scene& scene = *r.scene;
  const std::string mission = "Mission" + std::to_string(level) + "/";
  std::vector<Vec3> keepOff = {scene.find("Level1StartPosition")->transform().position()};
  for (const char* name : {"FinishTrigger", "FinishTrigger2", "MainSand", "SiteDumper"}) {
    SceneObject* o = scene.findByPath(mission + name);
    ASSERT_NE(o, nullptr) << name;
    keepOff.push_back(o->transform().position());
  }
  for (CarPropEngine* car : scene.findComponents<CarPropEngine>())
    for (Transform* node : car->nodes)
      for (const Vec3& p : keepOff) {
        Vec3 d = node->position() - p;
        d.y = 0;
        EXPECT_GT(glm::length(d), 15) << car->object().path() << " passes (" << p.x << ", " << p.z << ")";
      }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelScene, ::testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace wr
