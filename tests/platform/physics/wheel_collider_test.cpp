#include <cfloat>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "game/game_components.h"
#include "platform/physics/physics_fixture.h"

namespace wr {
namespace {

using test::kStep;

struct CarOnGround {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& ground = test::ground(scene, 1000, 10);
  test::Car car = test::car(scene, {0, 0.2f, 0});
  void steps(int n) { fx.frames(n, kStep); }
};

TEST(WheelCollider, CarAtRestSettlesAtItsRideHeightAndSleeps) {
  CarOnGround f;
  f.steps(400);
  const WheelCollider& w = *f.car.wheels[0];
  // Each spring carries a quarter of the weight beyond its rest point.
  const float compression = w.suspensionSpring.targetPosition * w.suspensionDistance + 1200 * 9.81f / 4 / w.suspensionSpring.spring;
  const float rideHeight = w.radius + (w.suspensionDistance - compression) - 0.4f;  // origin above the ground
  EXPECT_NEAR(f.car.object->transform().position().y, rideHeight, 0.01f);
  EXPECT_TRUE(f.car.body->isSleeping());
  WheelHit hit;
  for (WheelCollider* wheel : f.car.wheels) {
    ASSERT_TRUE(wheel->getGroundHit(hit));
    EXPECT_NEAR(hit.force, 1200 * 9.81f / 4, 30);
    EXPECT_NEAR(hit.normal.y, 1, 1e-5f);
    EXPECT_EQ(hit.collider->tag(), "Track");
    EXPECT_NEAR(wheel->rpm(), 0, 0.5f);
  }
  Vec3 pose;
  Quat rotation;
  f.car.wheels[1]->getWorldPose(pose, rotation);
  EXPECT_NEAR(pose.y, w.radius, 0.01f) << "the visible wheel stands on the ground";
  EXPECT_NEAR(pose.x, 0.8f, 1e-4f);
}

TEST(WheelCollider, AParkedCarStaysPutWhateverItsCentreOfMassAndARollingOneCoasts) {
  const Vec3 offsets[] = {{0, -0.4f, 0.3f}, {0, 0, 0.3f}, {0.3f, 0, 0}, {0.2f, -0.3f, -0.4f}};
  for (const Vec3& com : offsets) {
    CarOnGround f;
    f.car.body->setCenterOfMass(com);
    f.steps(100);  // settled on its springs
    const Vec3 parked = f.car.object->transform().position();
    f.steps(1500);  // half a minute without torque or brake
    const Vec3 moved = f.car.object->transform().position() - parked;
    EXPECT_LT(std::hypot(moved.x, moved.z), 0.01f) << com.x << " " << com.y << " " << com.z;
    EXPECT_TRUE(f.car.body->isSleeping()) << com.z;

    // Free wheels take little: from 10 m/s a car still rolls at more than 8.5 m/s ten seconds on.
    f.car.body->setVelocity({0, 0, 10});
    f.steps(500);
    EXPECT_GT(f.car.forwardSpeed(), 8.5f) << com.z;
    EXPECT_LT(f.car.forwardSpeed(), 9.9f) << com.z;
    // Off to one side, the wheels' equal drag turns the car a little, as it would a real one.
    if (com.x == 0) {
      EXPECT_NEAR(f.car.object->transform().position().x, parked.x, 0.05f) << "rolls straight " << com.z;
    }
  }
}

TEST(WheelCollider, RestsOnAGroundBoxOfAnySizeAsOnAMesh) {
  auto restingHeight = [](float boxSize) {
    test::EngineFixture fx;
    Scene& scene = fx.emptyScene();
    if (boxSize > 0) test::box(scene, "Yard", {0, -0.5f, 0}, {boxSize, 1, boxSize});
    else test::ground(scene, 1000, 10);
    test::Car car = test::car(scene, {0, 0.2f, 0});
    fx.frames(200, kStep);
    for (WheelCollider* w : car.wheels) EXPECT_TRUE(w->isGrounded()) << boxSize;
    return car.object->transform().position().y;
  };
  const float onMesh = restingHeight(0);
  for (float size : {400.0f, 4000.0f, 40000.0f}) EXPECT_NEAR(restingHeight(size), onMesh, 1e-3f) << size;
}

// The traffic's recovery turns every collider of a car off and leaves it rolling on its wheels.
TEST(WheelCollider, ABodyWithoutCollidersRestsAndDrivesOnItsWheels) {
  const Vec3 offsets[] = {{0, 0.1f, 0}, {0.1f, 0.1f, 0.2f}, {0, -0.5f, 0.3f}};
  for (const Vec3& com : offsets) {
    CarOnGround withChassis;
    withChassis.car.body->setCenterOfMass(com);
    CarOnGround bare;
    bare.car.body->setCenterOfMass(com);
    bare.car.object->getComponent<BoxCollider>()->setEnabled(false);
    withChassis.steps(300);
    bare.steps(300);
    const Transform& t = bare.car.object->transform();
    EXPECT_GT(t.up().y, 0.999f) << com.z;
    EXPECT_NEAR(glm::distance(t.position(), withChassis.car.object->transform().position()), 0, 2e-3f) << com.z;
    for (WheelCollider* w : bare.car.wheels) EXPECT_TRUE(w->isGrounded()) << com.z;
    bare.steps(200);
    EXPECT_TRUE(bare.car.body->isSleeping()) << com.z;
  }

  CarOnGround f;
  f.car.body->setCenterOfMass({0.1f, 0.1f, 0.2f});
  f.steps(50);
  f.car.drive(600, 0, 0);
  f.steps(100);
  const float speed = f.car.forwardSpeed();
  const float height = f.car.object->transform().position().y;
  f.car.object->getComponent<BoxCollider>()->setEnabled(false);
  f.steps(100);
  EXPECT_GT(f.car.object->transform().up().y, 0.99f);
  EXPECT_NEAR(f.car.object->transform().position().y, height, 0.05f);
  EXPECT_GT(f.car.forwardSpeed(), speed + 2);
}

TEST(WheelCollider, FullThrottleAcceleratesWithPositiveSlipOnTheDrivenWheels) {
  CarOnGround f;
  f.steps(50);
  for (int i = 2; i < 4; ++i) f.car.wheels[i]->motorTorque = 600;  // rear-wheel drive
  f.steps(100);
  // 2 x 600 N m at 0.35 m is 3,430 N, about 2.9 m/s^2 on 1,200 kg.
  EXPECT_GT(f.car.forwardSpeed(), 4.5f);
  EXPECT_LT(f.car.forwardSpeed(), 6);
  EXPECT_NEAR(f.car.object->transform().position().x, 0, 0.05f) << "runs straight";
  WheelHit hit;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(f.car.wheels[i]->getGroundHit(hit));
    EXPECT_GT(f.car.wheels[i]->rpm(), 0) << i;
    if (i >= 2) EXPECT_GT(hit.forwardSlip, 0.01f) << "driven wheel " << i;
    else EXPECT_NEAR(hit.forwardSlip, 0, 0.01f) << "free-rolling wheel " << i;
  }
  // Grip is load times the curve's extremum: far more torque spins the wheels up.
  for (int i = 2; i < 4; ++i) f.car.wheels[i]->motorTorque = 20000;
  f.steps(5);
  ASSERT_TRUE(f.car.wheels[2]->getGroundHit(hit));
  EXPECT_GT(hit.forwardSlip, f.car.wheels[2]->forwardFriction.extremumSlip);
  EXPECT_GT(f.car.wheels[2]->rpm(), f.car.wheels[0]->rpm() * 1.5f);
}

TEST(WheelCollider, FullBrakeLocksTheWheelsAndStopsTheCar) {
  for (float brake : {20000.0f, FLT_MAX}) {
    CarOnGround f;
    f.car.body->setVelocity({0, 0, 20});
    f.steps(10);
    f.car.drive(0, brake, 0);
    f.steps(3);
    WheelHit hit;
    for (WheelCollider* w : f.car.wheels) {
      ASSERT_TRUE(w->getGroundHit(hit));
      EXPECT_EQ(w->rpm(), 0) << brake;
      EXPECT_LT(hit.forwardSlip, -0.5f) << brake;
    }
    f.steps(250);
    EXPECT_LT(f.car.speed(), 0.05f) << brake;
    const float z = f.car.object->transform().position().z;
    // 20 m/s against about 1 g of sliding grip: some 20 to 40 m.
    EXPECT_GT(z, 15) << brake;
    EXPECT_LT(z, 45) << brake;
    f.steps(100);
    EXPECT_NEAR(f.car.object->transform().position().z, z, 0.01f) << "stays put " << brake;
    EXPECT_TRUE(std::isfinite(f.car.wheels[0]->rpm()));
  }
}

TEST(WheelCollider, PositiveSteerAngleTurnsRight) {
  for (float steer : {20.0f, -20.0f}) {
    CarOnGround f;
    f.steps(30);
    f.car.drive(100, 0, steer);
    f.steps(200);
    const Vec3 p = f.car.object->transform().position();
    const float heading = math::deltaAngle(0, f.car.object->transform().eulerAngles().y);
    if (steer > 0) {
      EXPECT_GT(p.x, 2) << "right is +X";
      EXPECT_GT(heading, 20);
    } else {
      EXPECT_LT(p.x, -2);
      EXPECT_LT(heading, -20);
    }
    WheelHit hit;
    ASSERT_TRUE(f.car.wheels[0]->getGroundHit(hit));
    EXPECT_NEAR(glm::dot(hit.forwardDir, f.car.object->transform().right()), std::sin(steer * math::kDegToRad), 0.02f);
    EXPECT_GT(f.car.object->transform().up().y, 0.95f) << "stays on its wheels";
  }
}

TEST(WheelCollider, InTheAirTheHitIsEmptyAndTheWheelSpinsFree) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  test::Car car = test::car(scene, {0, 50, 0});
  car.body->useGravity = false;
  car.drive(100, 0, 0);
  fx.frames(10, kStep);
  WheelHit hit;
  hit.force = 1;
  EXPECT_FALSE(car.wheels[0]->isGrounded());
  EXPECT_FALSE(car.wheels[0]->getGroundHit(hit));
  EXPECT_EQ(hit.normal, Vec3(0));
  EXPECT_EQ(hit.force, 0);
  EXPECT_EQ(hit.collider, nullptr);
  EXPECT_GT(car.wheels[0]->rpm(), 10);
  car.drive(0, 1000, 0);
  fx.frames(5, kStep);
  EXPECT_EQ(car.wheels[0]->rpm(), 0) << "a brake stops a free wheel and does not turn it back";
  Vec3 pose;
  Quat rotation;
  car.wheels[0]->getWorldPose(pose, rotation);
  EXPECT_NEAR(pose.y, 50 + 0.4f - 0.3f, 1e-3f) << "hangs at full travel";
}

TEST(WheelCollider, SameInputsGiveBitIdenticalTransforms) {
  auto run = [] {
    CarOnGround f;
    test::Car second = test::car(f.scene, {3, 0.2f, 8}, "Other");
    f.steps(20);
    f.car.drive(900, 0, 12);
    second.drive(600, 0, -8);
    f.steps(150);
    f.car.drive(0, 3000, -5);
    f.steps(100);
    std::vector<float> out;
    for (SceneObject* o : f.scene.allObjects()) {
      const Vec3 p = o->transform().position();
      const Quat q = o->transform().rotation();
      out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    out.push_back(f.car.wheels[2]->rpm());
    return out;
  };
  const std::vector<float> a = run();
  const std::vector<float> b = run();
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

TEST(WheelFrictionCurve, RisesToTheExtremumFallsToTheAsymptoteThenStaysFlat) {
  const WheelFrictionCurve c{0.4f, 1.0f, 0.8f, 0.5f, 2.0f};
  struct Case {
    float slip, value;
  } cases[] = {{0, 0}, {0.2f, 1.0f}, {-0.2f, 1.0f}, {0.4f, 2.0f}, {0.6f, 1.5f}, {0.8f, 1.0f}, {5, 1.0f}};
  for (const Case& k : cases) EXPECT_NEAR(c.evaluate(k.slip), k.value, 1e-5f) << k.slip;
  EXPECT_NEAR((WheelFrictionCurve{0, 1, 0, 0.7f, 1}.evaluate(0.1f)), 0.7f, 1e-6f) << "degenerate curve";
}

TEST(WheelCollider, SceneFilesSetSpringAndFrictionAsObjects) {
  registerGameComponents();
  test::EngineFixture fx;
  const std::string scene = R"({"name": "Test", "objects": [{"name": "Car", "components": [
      {"type": "RigidBody", "mass": 900, "centerOfMass": [0, -0.2, 0]},
      {"type": "BoxCollider", "size": [2, 1, 4], "center": [0, 0.5, 0]},
      {"type": "SphereCollider", "radius": 0.4, "isTrigger": true},
      {"type": "CapsuleCollider", "radius": 0.3, "height": 1.5, "direction": 2},
      {"type": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 2, 1]},
      {"type": "WheelCollider", "radius": 0.45, "suspensionSpring": {"spring": 20000, "damper": 3000},
       "forwardFriction": {"extremumSlip": 0.3, "stiffness": 1.5}}]}]})";
  Scene& s = fx.sceneFromText(scene);
  auto* w = s.find("Car")->getComponent<WheelCollider>();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->suspensionSpring.spring, 20000);
  EXPECT_EQ(w->suspensionSpring.damper, 3000);
  EXPECT_EQ(w->suspensionSpring.targetPosition, 0.5f) << "a missing key keeps its default";
  EXPECT_FLOAT_EQ(w->forwardFriction.extremumSlip, 0.3f);
  EXPECT_FLOAT_EQ(w->forwardFriction.stiffness, 1.5f);
  EXPECT_FLOAT_EQ(w->forwardFriction.asymptoteValue, 0.5f);
  EXPECT_EQ(s.find("Car")->getComponent<RigidBody>()->centerOfMass(), Vec3(0, -0.2f, 0));
  fx.frames(3, kStep);

  const std::string bad = R"({"name": "Test", "objects": [{"name": "Car", "components": [
      {"type": "WheelCollider", "suspensionSpring": {"springs": 1}}]}]})";
  EXPECT_NE(fx.loadError(bad).find("springs"), std::string::npos) << fx.loadError(bad);
  const std::string notNumber = R"({"name": "Test", "objects": [{"name": "Car", "components": [
      {"type": "WheelCollider", "sidewaysFriction": {"stiffness": "high"}}]}]})";
  EXPECT_NE(fx.loadError(notNumber), "");
}

}  // namespace
}  // namespace wr
