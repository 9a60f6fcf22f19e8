// How far each vehicle needs to stop: full foot brake from its top speed, and from a crawl into
// the site, on level 1's flat ground in the real race scene. Prints the braking table; a vehicle
// whose brakes do not use its tyres' grip, or that rolls through a finish zone after braking as
// its middle enters it at the crawl, fails.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "game/game_components.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "race/race_controller.h"
#include "support/engine_fixture.h"
#include "traffic/car_prop_engine.h"
#include "vehicle/car_controller.h"

namespace wr {
namespace {

constexpr int kRace = 4;
constexpr int kVehicles = 5;
constexpr const char* kNames[kVehicles] = {"crane truck", "fire truck", "pickup", "dump truck", "service van"};
constexpr double kStep = 0.02;
constexpr float kSitePace = 15 / 3.6f;  // m/s: a walking-pace crawl into the zone, as a driver on site would

struct Stop {
  float from = 0;  // m/s when the brake went on
  float distance = 0, seconds = 0;
  bool stopped = false;
};

class BrakingRun {
 public:
  explicit BrakingRun(int vehicle) {
    registerGameComponents();
    std::string error;
    EXPECT_TRUE(fx.engine().loadBuildOrder(error)) << error;
    fx.prefs().setInt("LevelChosen", 1);
    fx.prefs().setInt("ActiveCar", vehicle);
    EXPECT_TRUE(fx.engine().loadSceneNow(kRace));
    fx.frames(1);
    Scene& scene = *fx.engine().activeScene();
    RaceController& race = *scene.findComponent<RaceController>();
    race.startRaceCountDown = 1e6f;
    // The open ground: no place, traffic or zone in the way.
    if (SceneObject* place = scene.findByPath("Mission1/Level1Yard")) place->setActive(false);
    for (CarPropEngine* t : scene.findComponents<CarPropEngine>()) t->object().setActive(false);
    for (const char* zone : {"Mission1/FinishTrigger", "Mission1/FinishTrigger2"}) {
      SceneObject* z = scene.findByPath(zone);
      // The long side: the way the vehicle drives through it.
      const Vec3 size = z->getComponent<BoxCollider>()->size;
      zoneLength = std::min(zoneLength, std::max(size.x, size.z));
      z->setActive(false);
    }
    car = race.playerCar();
    body = car->getComponent<RigidBody>();
    controller = car->getComponent<CarController>();
    topSpeed = controller->MaxSpeed() / (controller->m_SpeedType == SpeedType::MPH ? 2.23694f : 3.6f);
  }

  // Drives up to `speed` with the accelerator (letting off above it), then holds the foot brake.
  Stop brakeFrom(float speed) {
    car->transform().setPosition(Vec3(0, 0.9f, -250));
    car->transform().setRotation(math::lookRotation(Vec3(0, 0, 1)));
    body->setVelocity(Vec3(0, 0, speed));
    body->setAngularVelocity(Vec3(0));
    for (int i = 0; i < 100; ++i) step(body->velocity().z < speed ? 1.0f : 0.0f, 0);
    Stop s;
    s.from = glm::length(body->velocity());
    const Vec3 start = car->transform().position();
    for (int i = 0; i < 1500 && !s.stopped; ++i) {
      step(0, -1);
      s.seconds += float(kStep);
      s.stopped = glm::length(body->velocity()) < 0.05f;
    }
    s.distance = glm::length(car->transform().position() - start);
    return s;
  }

  void step(float accel, float brake) {
    controller->Move(0, accel, brake, 0);
    fx.frames(1, kStep);
  }

  test::EngineFixture fx;
  SceneObject* car = nullptr;
  RigidBody* body = nullptr;
  CarController* controller = nullptr;
  float topSpeed = 0;
  float zoneLength = 1e9f;
};

TEST(Braking, EveryVehicleStopsWithinAJudgeableDistanceAndInsideAZoneFromTheSitePace) {
  std::printf("%-12s %9s %9s %7s %10s %9s %7s\n", "vehicle", "top km/h", "brake m", "s", "site km/h", "brake m",
              "zone m");
  for (int vehicle = 0; vehicle < kVehicles; ++vehicle) {
    BrakingRun run(vehicle);
    const Stop top = run.brakeFrom(run.topSpeed);
    const Stop site = run.brakeFrom(kSitePace);
    std::printf("%-12s %9.1f %9.1f %7.2f %10.1f %9.2f %7.1f\n", kNames[vehicle], top.from * 3.6f, top.distance,
                top.seconds, site.from * 3.6f, site.distance, run.zoneLength);
    EXPECT_TRUE(top.stopped && site.stopped) << kNames[vehicle];
    // The tyres' grip bounds it (0.44-0.64 g on this ground, heavy trucks least; more brake torque
    // only locks the wheels): a brake that fades or a wheel that slides stops far longer.
    EXPECT_LT(top.distance, top.from * top.from / (2 * 0.4f * 9.81f)) << kNames[vehicle];
    // Braking as its middle enters the zone, its middle comes to rest before the last quarter.
    EXPECT_LT(site.distance, run.zoneLength * 0.75f) << kNames[vehicle];
  }
}

}  // namespace
}  // namespace wr
