// How far each vehicle needs to stop: full foot brake from its top speed, and from a crawl into
// the site, on level 1's flat ground in the real race scene. Prints the braking table; a vehicle
// whose brakes do not use its tyres' grip, or that rolls through a finish zone after braking as
// its middle enters it at the crawl, fails.
#include <algorithm>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "game/game_components.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "race/finish_trigger.h"
#include "race/race_controller.h"
#include "race/site_speed_limit.h"
#include "support/engine_fixture.h"
#include "traffic/car_prop_engine.h"
#include "vehicle/car_controller.h"

namespace wr {
namespace {

constexpr int kRace = 4;
constexpr int kVehicles = 5;
constexpr const char* kNames[kVehicles] = {"crane truck", "fire truck", "pickup", "dump truck", "service van"};
constexpr double kStep = 0.02;
constexpr float kSitePace = SiteSpeedLimit::kSitePace;  // m/s: the crawl the site holds a vehicle to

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

  // Sets the vehicle rolling at `velocity` m/s along its nose (negative: backing up), then lets
  // go of every pedal.
  Stop coastFrom(float velocity) {
    car->transform().setPosition(Vec3(0, 0.9f, -250));
    car->transform().setRotation(math::lookRotation(Vec3(0, 0, 1)));
    body->setVelocity(Vec3(0, 0, velocity));
    body->setAngularVelocity(Vec3(0));
    Stop s;
    s.from = velocity;
    const Vec3 start = car->transform().position();
    for (int i = 0; i < 1500 && !s.stopped; ++i) {
      step(0, 0);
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

// Let go of at a manoeuvring pace, forwards or backing up, a vehicle comes to rest within a few
// lengths: it neither rolls on through a zone nor backs out of the yard on its own.
TEST(Braking, AVehicleLetGoOfAtAManoeuvringPaceComesToRest) {
  for (int vehicle = 0; vehicle < kVehicles; ++vehicle) {
    BrakingRun run(vehicle);
    for (const float velocity : {kSitePace, -kSitePace, -5.3f /* the fastest reverse, 19 km/h */}) {
      const Stop s = run.coastFrom(velocity);
      std::printf("%-12s coasting from %5.1f km/h: %5.1f m in %4.1f s\n", kNames[vehicle], velocity * 3.6f,
                  s.distance, s.seconds);
      EXPECT_TRUE(s.stopped) << kNames[vehicle] << " from " << velocity;
      EXPECT_LT(s.distance, 15.0f) << kNames[vehicle] << " from " << velocity;
    }
  }
}

// Steering that keeps the vehicle's nose on `target`, as a driver's eye would.
float steerToward(const Transform& car, const Vec3& target) {
  const Vec3 to = car.inverseTransformDirection(target - car.position());
  return std::clamp(std::atan2(to.x, to.z) / glm::radians(25.0f), -1.0f, 1.0f);
}

// A driver who holds the accelerator all the way from the open road into level 1's first zone, then
// brakes as the vehicle's middle crosses its near edge: the site's limit has slowed it to the site
// pace by then, and it comes to rest before the zone's far edge.
TEST(SiteSpeedLimit, AHeldAcceleratorReachesTheZoneSlowEnoughToStopInsideIt) {
  std::printf("%-12s %14s %9s %9s %7s\n", "vehicle", "zone km/h", "brake m", "left m", "zone m");
  for (int vehicle = 0; vehicle < kVehicles; ++vehicle) {
    test::EngineFixture fx;
    registerGameComponents();
    std::string error;
    ASSERT_TRUE(fx.engine().loadBuildOrder(error)) << error;
    fx.prefs().setInt("LevelChosen", 1);
    fx.prefs().setInt("ActiveCar", vehicle);
    ASSERT_TRUE(fx.engine().loadSceneNow(kRace));
    fx.frames(1);
    Scene& scene = *fx.engine().activeScene();
    RaceController& race = *scene.findComponent<RaceController>();
    race.startRaceCountDown = 1e6f;
    // Straight from the start into the zone, as on open ground: the level's streets (and its
    // traffic, which could be in the way on any given run) turn away from it.
    if (SceneObject* place = scene.findByPath("Mission1/Level1Yard")) place->setActive(false);
    SceneObject* zone = race.zone(0) ? &race.zone(0)->object() : nullptr;
    ASSERT_TRUE(zone && zone->activeInHierarchy());
    const Vec3 size = zone->getComponent<BoxCollider>()->size * zone->transform().lossyScale();
    const bool alongZ = size.z >= size.x;
    const float length = alongZ ? size.z : size.x;
    Vec3 along = zone->transform().transformDirection(alongZ ? Vec3(0, 0, 1) : Vec3(1, 0, 0));
    along = glm::normalize(Vec3(along.x, 0, along.z));
    const Vec3 middle = zone->transform().position();
    const auto depth = [&](const Vec3& p) { return glm::dot(p - middle, along); };  // 0 at the middle

    SceneObject* car = race.playerCar();
    auto* body = car->getComponent<RigidBody>();
    auto* controller = car->getComponent<CarController>();
    float topSeen = 0;
    int ticks = 0;
    // Up the middle of the yard's mouth, then for the zone.
    const Vec3 mouth{0, 0, 160};
    for (; ticks < 3000 && depth(car->transform().position()) < -length / 2; ++ticks) {
      const bool inYard = car->transform().position().z > 150;
      controller->Move(steerToward(car->transform(), inYard ? middle : mouth), 1, 0, 0);
      fx.frames(1, kStep);
      topSeen = std::max(topSeen, glm::length(body->velocity()));
    }
    ASSERT_LT(ticks, 3000) << kNames[vehicle] << " never reached the zone";
    const float atZone = glm::length(body->velocity());
    const float braking = depth(car->transform().position());
    bool stopped = false;
    for (int i = 0; i < 1500 && !stopped; ++i) {
      controller->Move(steerToward(car->transform(), middle), 0, -1, 0);
      fx.frames(1, kStep);
      stopped = glm::length(body->velocity()) < 0.05f;
    }
    const float rest = depth(car->transform().position());
    std::printf("%-12s %6.1f (%5.1f) %9.2f %9.2f %7.1f\n", kNames[vehicle], atZone * 3.6f, topSeen * 3.6f,
                rest - braking, length / 2 - rest, length);
    // The open road let it go well past the site's pace before the limit took it down again.
    EXPECT_GT(topSeen, 2 * kSitePace) << kNames[vehicle];
    EXPECT_LT(atZone, kSitePace * 1.05f) << kNames[vehicle];
    EXPECT_TRUE(stopped) << kNames[vehicle];
    EXPECT_LT(rest, length / 2) << kNames[vehicle] << " rolled out of the zone";
  }
}

}  // namespace
}  // namespace wr
