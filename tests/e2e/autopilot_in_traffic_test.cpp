// The autopilot on level 1 with a slow traffic car on its road ahead: it closes up, follows at
// the car's pace without touching it and, once the car has turned off, still wins the race.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/scene_loader.h"
#include "support/autopilot_race.h"
#include "traffic/car_prop_engine.h"

namespace wr::test {
namespace {

TEST(AutopilotInTraffic, FollowsASlowCarOnItsRoadWithoutTouchingItAndStillWins) {
  AutopilotRace race(1, 0);
  ASSERT_TRUE(race.started()) << race.error();
  std::vector<std::string> contacts;
  race.engine().log().addSink([&](const LogLine& l) {
    if (l.text == "begin respawning...") contacts.push_back(l.text);
  });
  Scene& scene = *race.engine().activeScene();
  // A loop up the middle of the start road; the car waits at 25 m until the race starts.
  SceneObject& path = scene.createObject("SlowCarPath");
  const float stops[] = {60, 100, 140, 180};
  for (float z : stops) scene.createObject("N", &path).transform().setPosition({0, 0, z});
  SceneObject* car = scene.instantiate(race.engine().sceneLoader().prefab("prefabs/traffic_car.json"), {0, 0.25f, 25},
                                       Quat(1, 0, 0, 0));
  ASSERT_NE(car, nullptr);
  auto* engine = car->getComponent<CarPropEngine>();
  engine->path = &path.transform();
  engine->maxSpeed = 35;  // about 9 m/s, under half the autopilot's pace on this road
  engine->topSpeedSpread = 0;
  engine->controlsEnabled = false;

  RaceController* controller = nullptr;
  double followed = 0;  // real seconds spent close behind the car
  float nearest = 1e9f;
  while (race.engine().time().realTime < 240) {
    race.frame();
    if (!controller) controller = race.race();
    if (!controller || !controller->startClock) continue;
    if (controller->raceCompleted) break;
    engine->controlsEnabled = true;
    if (!car->activeInHierarchy()) continue;
    const Vec3 p = controller->playerCar()->transform().position(), q = car->transform().position();
    const float gap = glm::length(Vec3{q.x - p.x, 0, q.z - p.z});
    nearest = std::min(nearest, gap);
    if (gap < 16 && q.z > p.z) followed += AutopilotRace::kFrameSeconds;
    // Up by the yard the car turns off the road (it leaves the scene).
    if (q.z > 130) car->setActive(false);
  }
  ASSERT_NE(controller, nullptr);
  std::printf("followed %.2f s, nearest %.2f m, left %.1f s\n", followed, nearest, controller->timeLimit);
  EXPECT_TRUE(controller->raceWon);
  EXPECT_GT(followed, 3.0) << "the autopilot never came up behind the car";
  EXPECT_GT(nearest, 4.5f) << "it ran into the car";
  EXPECT_TRUE(contacts.empty()) << "the car was touched";
}

}  // namespace
}  // namespace wr::test
