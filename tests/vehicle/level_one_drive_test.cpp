// Every vehicle of the garage on the real level 1: from rest on the start line the backward
// pedal drives it backwards at once and at a backing-up pace; then up the straight into the
// yard, where a full-lock turn at 60 km/h must leave it on its wheels.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "game/game_components.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene.h"
#include "race/finish_trigger.h"
#include "race/race_controller.h"
#include "support/engine_fixture.h"
#include "vehicle/car_controller.h"

namespace wr {
namespace {

constexpr int kRace = 4;
constexpr float kKph = 3.6f;
constexpr float kYardEntry = 158;  // metres up the straight from the start line, in the yard

struct LevelOne {
  test::EngineFixture fx;
  CarController* car = nullptr;
  RigidBody* body = nullptr;

  explicit LevelOne(int vehicle) {
    registerGameComponents();
    std::string error;
    EXPECT_TRUE(fx.engine().loadBuildOrder(error)) << error;
    fx.prefs().setInt("LevelChosen", 1);
    fx.prefs().setInt("ActiveCar", vehicle);
    EXPECT_TRUE(fx.engine().loadSceneNow(kRace));
    Scene& scene = *fx.engine().activeScene();
    // The briefing and the countdown are the race's business, not the drive's. The drive runs
    // straight from the start into the yard: the open ground, without the level's streets.
    scene.findComponent<RaceController>()->startRaceCountDown = 0.1f;
    if (SceneObject* place = scene.findByPath("Mission1/Level1Yard")) place->setActive(false);
    car = scene.findComponent<CarController>();
    body = car ? car->getComponent<RigidBody>() : nullptr;
    for (int i = 0; i < 120 && car && !car->controlsEnabled; ++i) fx.frames(1);
    // No zone to drive to: the site's speed limit would hold the turn below 60 km/h, and a sharp
    // turn at speed is what this drive tries.
    auto* race = scene.findComponent<RaceController>();
    for (int i = 0; i < 2; ++i)
      if (race->zone(i)) race->zone(i)->object().setActive(false);
  }
  void hold(float steer, float pedal) {
    fx.engine().input().setAxis("Horizontal", steer);
    fx.engine().input().setAxis("Vertical", pedal);
  }
  float forwardKph() const { return glm::dot(body->velocity(), car->transform().forward()) * kKph; }
  Vec3 position() const { return car->transform().position(); }
};

TEST(LevelOneDrive, EveryVehicleBacksUpFromRestAtOnceAndTurnsAtFullLockWithoutTipping) {
  for (int vehicle = 0; vehicle < 5; ++vehicle) {
    SCOPED_TRACE("ActiveCar " + std::to_string(vehicle));
    LevelOne d(vehicle);
    ASSERT_TRUE(d.car && d.body && d.car->controlsEnabled);
    ASSERT_LT(std::abs(d.forwardKph()), 1);
    const float cap = d.car->m_MaxReverseSpeed * (d.car->m_SpeedType == SpeedType::MPH ? 1.609344f : 1.0f);

    // Backwards from rest: moving within a second, and at a backing-up pace, not a sprint.
    const float startZ = d.position().z;
    d.hold(0, -1);
    float fastestBack = 0;
    for (int i = 0; i < 120; ++i) {
      d.fx.frames(1);
      fastestBack = std::max(fastestBack, -d.forwardKph());
      if (i == 59) {
        EXPECT_GT(-d.forwardKph(), 3) << "a second of the backward pedal";
      }
    }
    EXPECT_LT(d.position().z, startZ - 1);
    EXPECT_GT(fastestBack, 8);
    EXPECT_LT(fastestBack, cap + 2);

    // Up the straight to 60 km/h, then the backward pedal until it stands: the foot brake acts
    // on the front wheels alone, and a torque that locks them slides the vehicle on for metres.
    for (int i = 0; i < 60 * 20 && d.forwardKph() < 60; ++i) {
      d.hold(0, 1);
      d.fx.frames(1);
    }
    ASSERT_GE(d.forwardKph(), 60);
    const Vec3 brakeFrom = d.position();
    d.hold(0, -1);
    for (int i = 0; i < 60 * 10 && d.forwardKph() > 0.5f; ++i) d.fx.frames(1);
    const float stoppingDistance = glm::length(d.position() - brakeFrom);
    EXPECT_LT(stoppingDistance, 38) << "metres from 60 km/h";

    // On up the straight at 60 km/h into the yard, the pedal down below it and off above.
    for (int i = 0; i < 60 * 40 && d.position().z < kYardEntry; ++i) {
      d.hold(0, d.forwardKph() < 60 ? 1.0f : 0.0f);
      d.fx.frames(1);
    }
    ASSERT_GE(d.position().z, kYardEntry);
    // Held at 60 by lifting off: a vehicle whose driven wheels had spun up would run on.
    EXPECT_NEAR(d.forwardKph(), 60, 3);

    // Full lock to the right with the accelerator down.
    d.hold(1, 1);
    float worstTilt = 0, turned = 0, last = d.car->transform().eulerAngles().y;
    // Until it has come 150 degrees round (further on it would head into the yard's near
    // barrier), or for four seconds.
    for (int i = 0; i < 240 && turned < 150; ++i) {
      d.fx.frames(1);
      worstTilt = std::max(worstTilt, math::angle(d.car->transform().up(), math::kUp));
      const float heading = d.car->transform().eulerAngles().y;
      turned += math::deltaAngle(last, heading);
      last = heading;
    }
    EXPECT_LT(worstTilt, 20) << "degrees from upright";
    EXPECT_GE(turned, 150) << "degrees of heading";
  }
}

}  // namespace
}  // namespace wr
