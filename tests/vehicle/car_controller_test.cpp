// The drive model on the engine's wheel colliders: input clamping, steering limits, brakes and
// reverse, speed cap, gears, traction control and the steer helper.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"
#include "vehicle/car_controller.h"

namespace wr {
namespace {

constexpr float kMph = 2.23693629f;

// A vehicle body with four wheel colliders and no wheel meshes or effects. Floating (no ground,
// no gravity) unless `onGround`, so that the velocity the test gives it stays as it is.
struct VehicleFixture {
  test::EngineFixture fx;
  CarController* car = nullptr;
  RigidBody* body = nullptr;
  std::array<WheelCollider*, 4> wheels{};

  explicit VehicleFixture(CarDriveType drive = CarDriveType::FourWheelDrive, float traction = 0.5f,
                          bool onGround = false) {
    Scene& scene = fx.emptyScene();
    if (onGround) {
      SceneObject& ground = scene.createObject("Ground");
      ground.transform().setPosition({0, -0.5f, 0});
      ground.addComponent<BoxCollider>().setSize({200, 1, 200});
    }
    SceneObject& root = scene.createObject("Car");
    root.transform().setPosition({0, onGround ? 0.9f : 50.0f, 0});
    body = &root.addComponent<RigidBody>();
    body->setMass(1500);
    root.addComponent<BoxCollider>().setSize({2, 0.5f, 4});
    body->setUseGravity(onGround);
    const Vec3 spots[4] = {{-1, 0, 1.5f}, {1, 0, 1.5f}, {-1, 0, -1.5f}, {1, 0, -1.5f}};
    for (int i = 0; i < 4; ++i) {
      SceneObject& w = scene.createObject("Wheel" + std::to_string(i), &root);
      w.transform().setLocalPosition(spots[i]);
      wheels[i] = &w.addComponent<WheelCollider>();
    }
    car = &root.addComponent<CarController>();
    car->m_CarDriveType = drive;
    car->m_WheelColliders = wheels;
    car->m_MaximumSteerAngle = 25;
    car->m_TractionControl = traction;
    car->m_FullTorqueOverAllWheels = 2000;
    car->m_ReverseTorque = 500;
    car->m_BrakeTorque = 3000;
    car->m_MaxReverseSpeed = 12;
    car->m_Topspeed = 200;
    car->m_Downforce = 0;  // keeps a floating body's speed exactly where the test put it
    fx.frames(1);  // begin
  }
  // Drives one tick at a given velocity (metres per second).
  void moveAt(const Vec3& velocity, float s, float a, float f, float h) {
    body->setVelocity(velocity);
    car->Move(s, a, f, h);
  }
};

TEST(CarController, BeginTakesTheConfiguredValues) {
  VehicleFixture v(CarDriveType::FourWheelDrive, 0.5f);
  EXPECT_FLOAT_EQ(v.car->initialSteerAngle, 25);
  EXPECT_EQ(v.car->m_MaxHandbrakeTorque, std::numeric_limits<float>::max());
  EXPECT_EQ(v.car->m_Rigidbody, v.body);
  EXPECT_FLOAT_EQ(v.car->m_CurrentTorque, 1000);  // full torque less its traction share
}

TEST(CarController, OutOfRangeInputIsClampedAndPositiveFootBrakeIsNoBrake) {
  VehicleFixture a, b;
  a.moveAt(Vec3(0), 2, 2, 2, 2);
  b.moveAt(Vec3(0), 1, 1, 0, 1);
  EXPECT_FLOAT_EQ(a.car->AccelInput(), 1);
  EXPECT_FLOAT_EQ(a.car->BrakeInput(), 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(a.wheels[i]->steerAngle, b.wheels[i]->steerAngle) << i;
    EXPECT_FLOAT_EQ(a.wheels[i]->motorTorque, b.wheels[i]->motorTorque) << i;
    EXPECT_EQ(a.wheels[i]->brakeTorque, b.wheels[i]->brakeTorque) << i;
  }
  EXPECT_FLOAT_EQ(a.wheels[0]->steerAngle, 25);
}

TEST(CarController, SteeringNarrowsWithTheSpeedOfTheTickBefore) {
  struct Case {
    float mph;
    float expected;  // steer angle at full lock once the speed has been seen for two ticks
  } cases[] = {
      {100, (200.0f / 100 + 20) / 1.05f - 100.0f / 25},  // about 16.95 degrees
      {25, 25 - 1},  // not above 25: the limit stays the configured one
      {0, 25},
  };
  for (const Case& c : cases) {
    VehicleFixture v;
    const Vec3 velocity{0, 0, c.mph / kMph};
    for (int tick = 0; tick < 3; ++tick) v.moveAt(velocity, 1, 0, 0, 0);
    EXPECT_NEAR(v.car->CurrentSteerAngle(), c.expected, 1e-3) << c.mph;
    EXPECT_NEAR(v.wheels[1]->steerAngle, c.expected, 1e-3) << c.mph;
    EXPECT_FLOAT_EQ(v.wheels[2]->steerAngle, 0) << c.mph;
  }
  EXPECT_NEAR(cases[0].expected, 16.95f, 0.01f);
}

// Below 0.5 m/s the vehicle counts as standing, whatever the noise in its direction of travel;
// above that backward input brakes until the vehicle moves away from its nose, and then reverses.
// `ticks` physics ticks of the same backward press at the same velocity.
TEST(CarController, BackwardInputBrakesTheFrontWhileRollingAndReversesAllWheelsWhenGoingBack) {
  const int atOnce = 1, pastTheDelay = 15;  // 15 ticks are 0.3 s
  struct Case {
    const char* what;
    Vec3 velocity;
    int ticks;
    float frontBrake, rearBrake, motor;
  } cases[] = {
      {"rolling forward", {0, 0, 5}, atOnce, 3000, 0, 0},
      {"just above walking pace", {0, 0, 0.55f}, pastTheDelay, 3000, 0, 0},
      {"a fresh press at a standstill holds it first", {0, 0, 0}, atOnce, 3000, 0, 0},
      {"standing still, held past the delay", {0, 0, 0}, pastTheDelay, 0, 0, -500},
      {"creeping forward, held past the delay", {0, 0, 0.45f}, pastTheDelay, 0, 0, -500},
      {"creeping at 30 degrees, held past the delay", {0.2f, 0, 0.35f}, pastTheDelay, 0, 0, -500},
      {"rolling at 45 degrees", {5, 0, 5}, atOnce, 3000, 0, 0},
      {"rolling backwards", {0, 0, -2}, atOnce, 0, 0, -500},
      // The reverse speed cap: 12 mph is 5.36 m/s.
      {"backwards just under the reverse cap", {0, 0, -5.3f}, atOnce, 0, 0, -500},
      {"backwards at the reverse cap", {0, 0, -5.4f}, atOnce, 0, 0, 0},
      {"sliding sideways", {5, 0, 0}, atOnce, 0, 0, -500},
  };
  for (const Case& c : cases) {
    VehicleFixture v(CarDriveType::RearWheelDrive);
    for (int t = 0; t < c.ticks; ++t) v.moveAt(c.velocity, 0, 0, -1, 0);
    EXPECT_FLOAT_EQ(v.car->BrakeInput(), 1) << c.what;
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(v.wheels[i]->brakeTorque, i < 2 ? c.frontBrake : c.rearBrake) << c.what << " wheel " << i;
      EXPECT_FLOAT_EQ(v.wheels[i]->motorTorque, c.motor) << c.what << " wheel " << i;
    }
  }
}

// A driver told to stop holds the brake: the vehicle stays stopped however long it is held, and
// backs up once the pedal is let go and pressed again (after the short hold at rest).
TEST(CarController, BrakingToAStopStaysStoppedUntilThePedalIsPressedAgain) {
  VehicleFixture v(CarDriveType::RearWheelDrive);
  v.moveAt({0, 0, 4}, 0, 0, -1, 0);  // braking while rolling forward
  for (int t = 0; t < 100; ++t) v.moveAt(Vec3(0), 0, 0, -1, 0);  // two seconds at rest, still held
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v.wheels[i]->motorTorque, 0) << i;
    EXPECT_FLOAT_EQ(v.wheels[i]->brakeTorque, i < 2 ? 3000 : 0) << i;  // the foot brake is on the front pair
  }
  v.moveAt(Vec3(0), 0, 0, 0, 0);  // let go
  int ticks = 0;
  while (v.wheels[0]->motorTorque == 0 && ticks < 100) {
    v.moveAt(Vec3(0), 0, 0, -1, 0);
    ++ticks;
  }
  EXPECT_EQ(ticks, 15) << "reverses on the tick the hold at rest reaches 0.3 s";
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(v.wheels[i]->motorTorque, -500) << i;
}

TEST(CarController, DriveTypeChoosesTheDrivenWheels) {
  struct Case {
    CarDriveType type;
    float torque[4];
  } cases[] = {
      {CarDriveType::FourWheelDrive, {500, 500, 500, 500}},
      {CarDriveType::FrontWheelDrive, {1000, 1000, 0, 0}},
      {CarDriveType::RearWheelDrive, {0, 0, 1000, 1000}},
  };
  for (const Case& c : cases) {
    VehicleFixture v(c.type, 0);  // no traction control: the full 2000 from the start
    v.moveAt(Vec3(0), 0, 1, 1, 0);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(v.wheels[i]->motorTorque, c.torque[i]) << int(c.type) << " " << i;
  }
}

TEST(CarController, AfterReversingOnlyTheDrivenWheelsPullForward) {
  struct Case {
    CarDriveType type;
    float torque[4];
  } cases[] = {
      {CarDriveType::FourWheelDrive, {500, 500, 500, 500}},
      {CarDriveType::FrontWheelDrive, {1000, 1000, 0, 0}},
      {CarDriveType::RearWheelDrive, {0, 0, 1000, 1000}},
  };
  for (const Case& c : cases) {
    VehicleFixture v(c.type, 0);
    v.moveAt({0, 0, -2}, 0, 0, -1, 0);  // backing up: all four wheels reverse
    ASSERT_FLOAT_EQ(v.wheels[0]->motorTorque, -500);
    ASSERT_FLOAT_EQ(v.wheels[3]->motorTorque, -500);
    v.moveAt({0, 0, 2}, 0, 1, 1, 0);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(v.wheels[i]->motorTorque, c.torque[i]) << int(c.type) << " " << i;
  }
}

TEST(CarController, HandBrakeLocksTheRearWheelsWithAShareOfTheLargestFloat) {
  VehicleFixture v;
  v.moveAt({0, 0, 5}, 0, 0, -1, 0.5f);
  EXPECT_EQ(v.wheels[2]->brakeTorque, 0.5f * std::numeric_limits<float>::max());
  EXPECT_EQ(v.wheels[3]->brakeTorque, 0.5f * std::numeric_limits<float>::max());
  EXPECT_FLOAT_EQ(v.wheels[0]->brakeTorque, 3000);  // the foot brake stays on the front
  v.moveAt({0, 0, 5}, 0, 0, -1, 0);
  EXPECT_FLOAT_EQ(v.wheels[2]->brakeTorque, 0);
}

TEST(CarController, SpeedAboveTheTopSpeedIsCappedButReadsAsMeasured) {
  struct Case {
    SpeedType unit;
    float factor;
  } cases[] = {{SpeedType::MPH, kMph}, {SpeedType::KPH, 3.6f}};
  for (const Case& c : cases) {
    VehicleFixture v;
    v.car->m_SpeedType = c.unit;
    v.moveAt({0, 0, 100}, 0, 0, 0, 0);
    EXPECT_NEAR(v.car->speed, 100 * c.factor, 1e-2);
    const Vec3 after = v.body->velocity();
    EXPECT_NEAR(glm::length(after), 200 / c.factor, 1e-2);
    EXPECT_NEAR(after.x, 0, 1e-4);
    EXPECT_GT(after.z, 0);
  }
  EXPECT_NEAR(200 / kMph, 89.41f, 0.01f);
}

TEST(CarController, GearsRiseOneAtATimeAndStayWithinTheirRange) {
  VehicleFixture v;
  const Vec3 top{0, 0, 200 / kMph - 0.01f};  // a speed ratio of (just under) 1
  int expected[] = {1, 2, 3, 4, 4, 4};
  for (int g : expected) {
    v.moveAt(top, 0, 0, 0, 0);
    EXPECT_EQ(v.car->m_GearNum, g);
  }
  for (int g : {3, 2, 1, 0, 0}) {
    v.moveAt(Vec3(0), 0, 0, 0, 0);
    EXPECT_EQ(v.car->m_GearNum, g);
  }
  EXPECT_GE(v.car->Revs(), 0);
  EXPECT_LE(v.car->Revs(), 1);
}

TEST(CarController, TractionControlStartsFromItsShareAndRecoversWhileTheWheelsGrip) {
  struct Case {
    CarDriveType type;
    float traction;
    float start;
    float afterOneTick;
  } cases[] = {
      {CarDriveType::FourWheelDrive, 0, 2000, 2000},
      {CarDriveType::FourWheelDrive, 1, 0, 40},  // 10 per driven wheel
      {CarDriveType::RearWheelDrive, 1, 0, 20},
      {CarDriveType::FrontWheelDrive, 0.5f, 1000, 1010},
  };
  for (const Case& c : cases) {
    VehicleFixture v(c.type, c.traction);
    EXPECT_FLOAT_EQ(v.car->m_CurrentTorque, c.start);
    v.moveAt(Vec3(0), 0, 1, 1, 0);  // floating wheels have no slip
    EXPECT_FLOAT_EQ(v.car->m_CurrentTorque, c.afterOneTick);
  }
}

TEST(CarController, SteerHelperWaitsWhileAWheelIsInTheAir) {
  VehicleFixture v;  // floating: every wheel is in the air
  v.car->m_OldRotation = 0;
  v.body->object().transform().setEulerAngles({0, 5, 0});
  v.moveAt({0, 0, 10}, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(v.car->m_OldRotation, 0);
  EXPECT_NEAR(v.body->velocity().x, 0, 1e-5);
}

TEST(CarController, SteerHelperTurnsTheVelocityWithSmallHeadingChangesOnly) {
  struct Case {
    float turn;
    float expectedDegrees;  // velocity turn
  } cases[] = {{5, 5 * 0.5f}, {-4, -4 * 0.5f}, {12, 0}};
  for (const Case& c : cases) {
    VehicleFixture v(CarDriveType::FourWheelDrive, 0.5f, true);
    v.car->m_SteerHelper = 0.5f;
    v.fx.frames(60);  // settle on the wheels
    for (auto* w : v.wheels) ASSERT_TRUE(w->isGrounded()) << v.body->object().transform().position().y;
    v.body->object().transform().setEulerAngles({0, 90, 0});
    v.moveAt({0, 0, 10}, 0, 0, 0, 0);
    const float heading = v.car->m_OldRotation;
    EXPECT_NEAR(heading, 90, 1e-3);
    v.body->object().transform().setEulerAngles({0, 90 + c.turn, 0});
    v.moveAt({0, 0, 10}, 0, 0, 0, 0);
    const Vec3 vel = v.body->velocity();
    EXPECT_NEAR(glm::degrees(std::atan2(vel.x, vel.z)), c.expectedDegrees, 0.05) << c.turn;
    EXPECT_NEAR(v.car->m_OldRotation, 90 + c.turn, 1e-3) << c.turn;
  }
}

}  // namespace
}  // namespace wr
