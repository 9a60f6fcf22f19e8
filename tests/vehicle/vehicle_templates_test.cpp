// The player vehicle templates on the engine's wheel colliders: each accelerates briskly to its
// capped top speed, brakes, reverses and turns at full lock without rolling over, and the three
// feel different. Each is the shared player vehicle with its own differences.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "game/game_components.h"
#include "platform/audio/audio_source.h"
#include "platform/effects/brake_light.h"
#include "platform/effects/engine_sound.h"
#include "platform/effects/wheel_effects.h"
#include "platform/engine.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "support/engine_fixture.h"
#include "support/object_snapshot.h"
#include "vehicle/car_controller.h"

namespace wr {
namespace {

constexpr float kMph = 2.23693629f;

struct TestDrive {
  test::EngineFixture fx;
  SceneObject* car = nullptr;
  CarController* drive = nullptr;
  RigidBody* body = nullptr;

  explicit TestDrive(const std::string& prefab) {
    registerGameComponents();
    Scene& scene = fx.emptyScene();
    SceneObject& ground = scene.createObject("Ground");
    auto& mesh = ground.addComponent<MeshCollider>();
    mesh.size = {3000, 3000};
    mesh.tileSize = 50;
    car = scene.instantiate(fx.engine().sceneLoader().prefab(prefab), {0, 1, 0}, Quat(1, 0, 0, 0));
    drive = car->getComponent<CarController>();
    body = car->getComponent<RigidBody>();
    fx.runReal(2);  // settle on the wheels
    drive->controlsEnabled = true;
  }
  void hold(float steer, float pedal, float handbrake = 0) {
    Input& in = fx.engine().input();
    in.setAxis("Horizontal", steer);
    in.setAxis("Vertical", pedal);
    in.setAxis("Jump", handbrake);
  }
  float mph() const { return glm::length(body->velocity()) * kMph; }
  float forwardSpeed() const { return glm::dot(body->velocity(), car->transform().forward()); }
  // Seconds of game time (at scale 1) until `done`, or -1 after `limit`.
  template <class F> float until(F done, float limit) {
    for (float t = 0; t < limit; t += 1.0f / 60) {
      if (done()) return t;
      fx.frames(1);
    }
    return -1;
  }
};

const char* const kVehicles[] = {"prefabs/player_crane_truck.json", "prefabs/player_fire_truck.json",
                                 "prefabs/player_pickup.json"};
const char* const kAllVehicles[] = {"prefabs/player_crane_truck.json", "prefabs/player_fire_truck.json",
                                    "prefabs/player_pickup.json", "prefabs/player_dump_truck.json",
                                    "prefabs/player_service_van.json"};

TEST(VehicleTemplates, AccelerateBrisklyUpToTheirCappedTopSpeed) {
  float zeroToThirty[3];
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(kVehicles[i]);
    TestDrive d(kVehicles[i]);
    d.hold(0, 1);
    zeroToThirty[i] = d.until([&] { return d.mph() >= 30; }, 10);
    EXPECT_GT(zeroToThirty[i], 0);
    EXPECT_LT(zeroToThirty[i], 5);
    auto* note = d.car->getComponentInChildren<EngineSound>();
    ASSERT_NE(note, nullptr);
    EXPECT_GT(note->rpm(), note->idleRpm) << "the engine note rises with the revs";
    d.fx.runReal(25);
    EXPECT_NEAR(d.mph(), d.drive->m_Topspeed, 1.5f);
    EXPECT_LE(d.drive->m_CurrentTorque, d.drive->m_FullTorqueOverAllWheels);
    EXPECT_EQ(d.drive->m_GearNum, CarController::NoOfGears - 1);
    EXPECT_GT(d.car->transform().up().y, 0.98f);
  }
  // They feel different: the pickup is the quickest off the line, the fire truck the slowest.
  EXPECT_LT(zeroToThirty[2], zeroToThirty[0]);
  EXPECT_LT(zeroToThirty[0], zeroToThirty[1]);
}

TEST(VehicleTemplates, BrakeToAStopAndThenReverse) {
  for (const char* v : kVehicles) {
    SCOPED_TRACE(v);
    TestDrive d(v);
    d.hold(0, 1);
    d.until([&] { return d.mph() >= 30; }, 10);
    auto* lamps = d.car->getComponentInChildren<BrakeLight>();
    ASSERT_NE(lamps, nullptr);
    EXPECT_FALSE(lamps->lit());
    d.hold(0, -1);
    d.fx.frames(2);
    EXPECT_TRUE(lamps->lit()) << "the brake lamps glow under the foot brake";
    const float stop = d.until([&] { return d.forwardSpeed() < 0.5f; }, 10);
    EXPECT_GT(stop, 0);
    EXPECT_LT(stop, 4.0f);  // from 30 mph, with the foot brake on the front wheels only
    EXPECT_GT(d.car->transform().up().y, 0.95f);
    d.fx.runReal(3);
    EXPECT_GT(d.forwardSpeed(), -0.5f) << "held on, the brake keeps it stopped";
    d.hold(0, 0);
    d.fx.frames(2);
    d.hold(0, -1);
    d.fx.runReal(4);
    EXPECT_LT(d.forwardSpeed(), -2);  // pressed again, the pedal drives it backwards
  }
}

// Standing still, a fresh press of the backward pedal reverses after a moment's hold (nothing to
// brake away first), so a vehicle parked nose to a machine can always back out.
TEST(VehicleTemplates, ReverseFromRestWithinASecond) {
  for (const char* v : kAllVehicles) {
    SCOPED_TRACE(v);
    TestDrive d(v);
    ASSERT_LT(d.mph(), 0.5f * kMph) << "settled at rest";
    const Vec3 start = d.car->transform().position();
    d.hold(0, -1);
    const float moving = d.until([&] { return d.forwardSpeed() < -0.5f; }, 3);
    EXPECT_GE(moving, 0);
    EXPECT_LT(moving, 1.0f);
    EXPECT_LT(glm::dot(d.car->transform().position() - start, d.car->transform().forward()), 0);
  }
}

TEST(VehicleTemplates, TurnAtFullLockWithoutRollingOver) {
  for (const char* v : kVehicles) {
    SCOPED_TRACE(v);
    TestDrive d(v);
    d.hold(0, 1);
    d.until([&] { return d.mph() >= 35; }, 10);
    d.hold(1, 1);
    float lowestUp = 1, turned = 0, last = d.car->transform().eulerAngles().y;
    for (int i = 0; i < 300; ++i) {
      d.fx.frames(1);
      const float heading = d.car->transform().eulerAngles().y;
      turned += math::deltaAngle(last, heading);
      last = heading;
      lowestUp = std::min(lowestUp, d.car->transform().up().y);
    }
    EXPECT_GT(turned, 120);  // positive steering turns right
    EXPECT_GT(lowestUp, 0.85f);
  }
}

// Full lock at the top speed, the hardest turn a player can ask for: the steering narrows with
// speed, and what is left must slide the vehicle wide rather than roll it over.
TEST(VehicleTemplates, FullLockFromTopSpeedLeavesEveryVehicleOnItsWheels) {
  for (const char* v : kAllVehicles) {
    SCOPED_TRACE(v);
    TestDrive d(v);
    d.hold(0, 1);
    d.until([&] { return d.mph() >= d.drive->m_Topspeed - 1; }, 40);
    ASSERT_GE(d.mph(), d.drive->m_Topspeed - 1);
    d.hold(1, 1);
    float worstTilt = 0, turned = 0, last = d.car->transform().eulerAngles().y;
    for (int i = 0; i < 360; ++i) {
      d.fx.frames(1);
      worstTilt = std::max(worstTilt, math::angle(d.car->transform().up(), math::kUp));
      const float heading = d.car->transform().eulerAngles().y;
      turned += math::deltaAngle(last, heading);
      last = heading;
    }
    EXPECT_LT(worstTilt, 20) << "degrees from upright";
    EXPECT_GT(turned, 90);
  }
}

TEST(VehicleTemplates, TheHandBrakeLocksTheRearWheels) {
  TestDrive d(kVehicles[0]);
  d.hold(0, 1);
  d.until([&] { return d.mph() >= 25; }, 10);
  d.hold(0, 0, 1);
  const float stop = d.until([&] { return d.mph() < 1; }, 15);
  EXPECT_GT(stop, 0);
  EXPECT_GT(d.car->transform().up().y, 0.95f);
  // The locked rear tyres left skid trails, laid where the tyres touched the ground.
  std::size_t points = 0;
  for (int i = 2; i < 4; ++i)
    for (const auto& trail : d.drive->m_WheelEffects[i]->trails())
      for (const Vec3& p : trail.points) {
        ++points;
        EXPECT_NEAR(p.y, 0, 0.05f);
      }
  EXPECT_GT(points, 2u);
}

// The vehicles were tuned by hand as three full templates (kept under tests/data/vehicles);
// built from the shared base and their differences, each must come out the same, object for
// object and field for field, or the drive would change under the players' hands.
TEST(VehicleTemplates, EachIsTheSharedBaseWithItsDifferencesFieldForField) {
  registerGameComponents();
  for (const char* v : kVehicles) {
    SCOPED_TRACE(v);
    test::EngineFixture shipped, handTuned(WR_TEST_DATA_DIR "/vehicles");
    const Prefab& derived = shipped.engine().sceneLoader().prefab(v);
    ASSERT_TRUE(derived.root().contains("prefab")) << "derives from the shared base";
    SceneObject* a = shipped.emptyScene().instantiate(derived, {0, 1, 0}, Quat(1, 0, 0, 0));
    SceneObject* b = handTuned.emptyScene().instantiate(handTuned.engine().sceneLoader().prefab(v), {0, 1, 0}, Quat(1, 0, 0, 0));
    ASSERT_TRUE(a && b);
    const nlohmann::json sa = test::snapshot(*a), sb = test::snapshot(*b);
    EXPECT_EQ(sa, sb) << sa.dump(1) << "\n--- hand-tuned ---\n" << sb.dump(1);
  }
}

TEST(VehicleTemplates, ADriveTypeOutsideItsValuesFailsTheLoadNamingTheVehicle) {
  registerGameComponents();
  test::EngineFixture fx;
  for (const auto& [field, value] : {std::pair{"m_CarDriveType", 7}, std::pair{"m_SpeedType", 2}}) {
    const std::string error = fx.loadError(R"({"name": "Garage", "objects": [{"prefab": "prefabs/player_pickup.json",
        "overrides": [{"component": "CarController", ")" + std::string(field) + "\": " + std::to_string(value) + "}]}]}",
                                           "scenes/garage.json");
    SCOPED_TRACE(error);
    for (const std::string& m : {std::string("scenes/garage.json"), std::string("object 'Pickup'"),
                                 std::string("component CarController"), "field '" + std::string(field) + "'"})
      EXPECT_NE(error.find(m), std::string::npos) << m;
  }
}

}  // namespace
}  // namespace wr
