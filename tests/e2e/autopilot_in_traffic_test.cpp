// The autopilot on level 1 with a slow traffic car ahead of it in its own lane, along its way
// through the junctions and round the ring: it closes up, follows at the car's pace without
// touching it and, once the car has turned off, still wins the race. The level's own traffic is
// switched off, so that nothing but this car stands in the way.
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
  for (CarPropEngine* other : scene.findComponents<CarPropEngine>()) other->object().setActive(false);
  // The car drives the player's own way, from 25 m up the gate street on, and waits there until
  // the race starts.
  const SceneObject* route = scene.find("PlayerRoute");
  ASSERT_NE(route, nullptr);
  SceneObject& path = scene.createObject("SlowCarPath");
  Vec3 start{0}, towards{0};
  for (const SceneObject* w : route->children()) {
    const Vec3 at = w->transform().position();
    if (start == Vec3{0}) {
      if (at.z >= 25) start = at;
      continue;
    }
    if (towards == Vec3{0}) towards = at;
    scene.createObject("N", &path).transform().setPosition(at);
  }
  ASSERT_GE(path.children().size(), 4u) << "the route past the gate street";
  const Vec3 heading = glm::normalize(Vec3{towards.x - start.x, 0, towards.z - start.z});
  SceneObject* car = scene.instantiate(race.engine().sceneLoader().prefab("prefabs/traffic_car.json"),
                                       {start.x, 0.25f, start.z}, math::lookRotation(heading, {0, 1, 0}));
  ASSERT_NE(car, nullptr);
  auto* engine = car->getComponent<CarPropEngine>();
  engine->path = &path.transform();
  engine->maxSpeed = 35;  // about 9 m/s, under half the autopilot's pace on these roads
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
    const Vec3 ahead = controller->playerCar()->transform().forward();
    if (gap < 16 && (q.x - p.x) * ahead.x + (q.z - p.z) * ahead.z > 0) followed += AutopilotRace::kFrameSeconds;
    // Up the street to the yard the car turns off the road (it leaves the scene).
    if (q.z > 125) car->setActive(false);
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
