// The player's input into the drive model, the simple translating driver and the wheel visuals.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"
#include "vehicle/car_controller.h"
#include "vehicle/car_driving.h"
#include "vehicle/car_user_control.h"
#include "vehicle/car_wheel.h"

namespace wr {
namespace {

// Hangs a four-wheeled car at height 50 with gravity off, so that it does not fall away during a
// test. Input goes in through holdAxes, and the effect is read back from the controller and the
// wheels.
struct UserCar {
  test::EngineFixture fx;
  CarController* car = nullptr;
  std::array<WheelCollider*, 4> wheels{};
  UserCar() {
    Scene& scene = fx.emptyScene();
    SceneObject& root = scene.createObject("Car");
    root.transform().setPosition({0, 50, 0});
    auto& body = root.addComponent<RigidBody>();
    body.setUseGravity(false);
    for (int i = 0; i < 4; ++i) {
      SceneObject& w = scene.createObject("Wheel" + std::to_string(i), &root);
      // Wheels 0 and 1 sit in front and 2 and 3 behind, odd numbers on the right: wheel 3 lands at
      // (1, 0, -1.5). The tests rely on this order when they read the steering from wheel 0 and
      // the hand brake from wheel 3.
      w.transform().setLocalPosition({i % 2 ? 1.0f : -1.0f, 0, i < 2 ? 1.5f : -1.5f});
      wheels[i] = &w.addComponent<WheelCollider>();
    }
    car = &root.addComponent<CarController>();
    car->m_WheelColliders = wheels;
    car->m_TractionControl = 0;
    root.addComponent<CarUserControl>();
    fx.frames(1);
  }
  void holdAxes(float h, float v, float jump) {
    Input& in = fx.engine().input();
    in.setAxis("Horizontal", h);
    in.setAxis("Vertical", v);
    in.setAxis("Jump", jump);
  }
};

TEST(CarUserControl, LeavesTheDriveModelUntouchedWhileControlsAreOff) {
  UserCar u;
  // Starting from a torque other than zero also exposes a write of zero, which would go unnoticed
  // on wheels that began at 0.
  for (auto* w : u.wheels) w->motorTorque = 123;  // what an earlier Move left
  u.holdAxes(1, 1, 1);
  u.fx.frames(30);
  EXPECT_FLOAT_EQ(u.car->AccelInput(), 0);
  for (auto* w : u.wheels) {
    EXPECT_FLOAT_EQ(w->motorTorque, 123);
    EXPECT_FLOAT_EQ(w->steerAngle, 0);
  }
}

TEST(CarUserControl, FeedsTheVerticalAxisAsBothPedals) {
  // A vertical axis of -1 must come out as brake 1 with no accelerator, 0.75 as accelerator 0.75
  // with no brake, and the hand brake alone must move neither pedal.
  struct Case {
    float h, v, jump;
    float accel, brake;
  } cases[] = {{0.5f, -1, 0, 0, 1}, {-1, 0.75f, 0, 0.75f, 0}, {0, 0, 1, 0, 0}};
  for (const Case& c : cases) {
    // A fresh car for each case keeps torque and steering from one case out of the next.
    UserCar u;
    u.car->controlsEnabled = true;
    u.holdAxes(c.h, c.v, c.jump);
    u.fx.frames(3);
    EXPECT_FLOAT_EQ(u.car->AccelInput(), c.accel) << c.v;
    EXPECT_FLOAT_EQ(u.car->BrakeInput(), c.brake) << c.v;
    EXPECT_FLOAT_EQ(u.wheels[0]->steerAngle, c.h * 25) << c.h;
    // Comparing the two truths checks both directions: a huge torque with the hand brake on, and
    // none of that size in the two cases without it.
    EXPECT_EQ(u.wheels[3]->brakeTorque > 1e30f, c.jump > 0) << c.jump;
  }
}

struct Driver {
  test::EngineFixture fx;
  CarDriving* driving = nullptr;
  SceneObject* car = nullptr;
  Driver() {
    Scene& scene = fx.emptyScene();
    car = &scene.createObject("Kart");
    car->transform().setPosition({0, 10, 0});
    car->addComponent<RigidBody>().setUseGravity(false);
    driving = &car->addComponent<CarDriving>();
    fx.frames(1);
  }
  // One physics tick of 0.02 s of game time.
  void tick() { fx.engine().frame(0.02); }
  // The box stands 100 m to the side of the car, so the two do not overlap. The tests hand it to
  // triggerEnter and triggerExit themselves, and its tag is what matters.
  Collider& volume(const std::string& tag) {
    SceneObject& o = fx.engine().activeScene()->createObject("Volume" + tag);
    o.setTag(tag);
    o.transform().setPosition({100, 0, 0});
    auto& box = o.addComponent<BoxCollider>();
    box.isTrigger = true;
    return box;
  }
};

TEST(CarDriving, AcceleratesFromRestTowardsItsDragLimitedSpeed) {
  Driver d;
  d.fx.engine().input().setVirtualAxis("Vertical", 0.3f);  // only the sign counts
  // Speed counts as distance per tick: eleven ticks add up to nearly 0.008 * (1 + 2 + ... + 11) =
  // 0.528, hence the bound of 0.4 below. Scaled by the 0.02 s step it would be about 0.01.
  const Vec3 start = d.car->transform().position();
  d.tick();
  EXPECT_NEAR(d.driving->currentSpeed, 0.008f, 1e-6);
  // Each tick: + 0.4 dt - speed/15 dt, and above 1 a further - 0.72 dt.
  float expected = 0.008f;
  for (int i = 0; i < 10; ++i) {
    d.tick();
    expected = expected + 0.4f * 0.02f + (expected / -15) * 0.02f;
  }
  EXPECT_NEAR(d.driving->currentSpeed, expected, 1e-5);
  // It moved one step of its speed per tick along its forward axis.
  EXPECT_GT(d.car->transform().position().z - start.z, 0.4f);
  EXPECT_NEAR(d.car->transform().position().x, start.x, 1e-4);
}

TEST(CarDriving, ReversingWhileGoingBackwardsGainsMoreThanTheAccelerationRate) {
  Driver d;
  d.driving->currentSpeed = -0.5f;
  d.fx.engine().input().setVirtualAxis("Vertical", -1);
  d.tick();
  EXPECT_LT(d.driving->currentSpeed, -0.5f - 0.4f * 0.02f);
  // Drag is speed / 15 with its sign kept, so going backwards it adds to the pedal: -0.5 - 0.008 -
  // 0.000667 = -0.508667.
  EXPECT_NEAR(d.driving->currentSpeed, -0.5f - 0.008f + (-0.5f / 15) * 0.02f, 1e-6);
}

TEST(CarDriving, CoastsToAStopAndCapsAboveItsTopSpeed) {
  Driver d;
  d.driving->currentSpeed = 0.05f;
  d.tick();
  // Coasting loses a flat 0.1 per second, 0.002 in a tick. The drag term would take a further
  // 0.00007, more than the tolerance allows.
  EXPECT_NEAR(d.driving->currentSpeed, 0.05f - 0.002f, 1e-6);
  d.driving->currentSpeed = 1.2f;  // above topSpeed / 100 while accelerating
  d.fx.engine().input().setVirtualAxis("Vertical", 1);
  d.tick();
  // The cap pulls the speed down gradually and does not clamp it: 1.2 + 0.008 - 0.0016 - 0.0144 =
  // 1.192 after one tick.
  EXPECT_NEAR(d.driving->currentSpeed, 1.2f + 0.008f - 1.2f / 15 * 0.02f - 0.72f * 0.02f, 1e-6);
}

TEST(CarDriving, TurnsTwoDegreesPerTickOfFullSteering) {
  Driver d;
  d.fx.engine().input().setVirtualAxis("Horizontal", 1);
  // The speed is still 0 here, so the turn of 5 * 2 = 10 degrees does not depend on the car
  // moving.
  for (int i = 0; i < 5; ++i) d.tick();
  EXPECT_NEAR(d.car->transform().eulerAngles().y, 10, 1e-3);
}

TEST(CarDriving, GroundedFollowsTrackAndJumpVolumes) {
  // The last row also shows that a new driver starts grounded, since leaving a Track volume leaves
  // the flag true.
  struct Case {
    const char* exitTag;
    bool groundedAfterExit;
    const char* enterTag;
    bool groundedAfterEnter;
  } cases[] = {
      {"Jump", false, "Track", true},
      {"BigJumpRamp", false, "Track", true},      // contains "Jump": clears on exit
      {"TrackJump", false, "TrackJump", false},  // contains both: clears, and never sets
      {"Track", true, "Terrain", true},
  };
  for (const Case& c : cases) {
    Driver d;
    d.driving->triggerExit(d.volume(c.exitTag));
    EXPECT_EQ(d.driving->isGrounded(), c.groundedAfterExit) << c.exitTag;
    d.driving->triggerEnter(d.volume(c.enterTag));
    EXPECT_EQ(d.driving->isGrounded(), c.groundedAfterEnter) << c.enterTag;
  }
}

TEST(CarDriving, AirborneItCannotSteerOrAccelerateAndSlowsDown) {
  Driver d;
  d.driving->currentSpeed = 0.5f;
  d.driving->triggerExit(d.volume("Jump"));
  d.fx.engine().input().setVirtualAxis("Vertical", 1);
  d.fx.engine().input().setVirtualAxis("Horizontal", 1);
  d.tick();
  // The loss equals that of coasting although the pedal is held down.
  EXPECT_NEAR(d.driving->currentSpeed, 0.5f - 0.002f, 1e-6);
  EXPECT_NEAR(d.car->transform().eulerAngles().y, 0, 1e-3);
  EXPECT_EQ(d.car->getComponent<RigidBody>()->constraints & RigidbodyConstraints::FreezeRotation,
            RigidbodyConstraints::FreezeRotation);
}

TEST(CarWheel, CopiesThePoseOfItsWheelCollider) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& root = scene.createObject("Car");
  root.transform().setPosition({3, 20, 4});
  root.transform().setEulerAngles({0, 30, 0});
  root.addComponent<RigidBody>().setUseGravity(false);
  SceneObject& w = scene.createObject("Wheel", &root);
  w.transform().setLocalPosition({1, 0, 1});
  auto& collider = w.addComponent<WheelCollider>();
  // The visual is not a child of the car, so it can reach the wheel's pose only by copying it.
  SceneObject& visual = scene.createObject("WheelVisual");
  visual.addComponent<CarWheel>().targetWheel = &collider;
  fx.frames(2);
  Vec3 p;
  Quat q;
  collider.getWorldPose(p, q);
  EXPECT_NEAR(glm::distance(visual.transform().position(), p), 0, 1e-4);
  EXPECT_NEAR(math::angle(visual.transform().forward(), q * math::kForward), 0, 1e-2);
}

}  // namespace
}  // namespace wr
