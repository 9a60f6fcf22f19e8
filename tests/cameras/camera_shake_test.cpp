// The camera's shake on a hard hit: a truck driven into a wall, or run into while it stands, shakes
// the camera for a moment and leaves it exactly where the chase camera alone puts it; a gentle
// touch, braking however hard and a stop by code do not shake.
// Two chase cameras follow the same truck, one with the shake, so any offset left behind or fed
// into the chase camera's own easing shows as a difference between them.
#include <gtest/gtest.h>

#include "cameras/camera_shake.h"
#include "cameras/smooth_follow.h"
#include "platform/physics/physics_fixture.h"

namespace wr {
namespace {

struct ShakeRig {
  test::EngineFixture fx;
  Scene* scene = nullptr;
  RigidBody* truck = nullptr;
  SceneObject* plain = nullptr;
  SceneObject* shaken = nullptr;
  CameraShake* shake = nullptr;

  explicit ShakeRig(float wallAt = 30) {
    scene = &fx.emptyScene();
    test::box(*scene, "Wall", {0, 1, wallAt}, {20, 2, 1});
    SceneObject& t = test::box(*scene, "Truck", {0, 1, 0}, {2, 1, 4});
    t.setTag("Target");
    truck = &test::body(t, 1500, false);
    for (SceneObject** camera : {&plain, &shaken}) {
      *camera = &scene->createObject("Camera");
      (*camera)->transform().setPosition({0, 6, -17});
      (*camera)->addComponent<SmoothFollow>();
    }
    shake = &shaken->addComponent<CameraShake>();
  }
  float apart() const { return glm::length(plain->transform().position() - shaken->transform().position()); }
};

TEST(CameraShake, AHitShakesBrieflyAndLeavesTheChaseCameraWhereItWouldBe) {
  ShakeRig rig;
  rig.truck->setVelocity({0, 0, 15});
  float most = 0;
  int shakingFrames = 0;
  for (int i = 0; i < 180; ++i) {  // three seconds: the truck reaches the wall in two
    rig.fx.frames(1, 1.0 / 60);
    most = std::max(most, rig.apart());
    if (rig.shake->shaking()) ++shakingFrames;
  }
  EXPECT_LT(rig.truck->velocity().z, 2);  // it did hit
  EXPECT_GT(most, 0.05f);
  EXPECT_LE(most, rig.shake->amplitude * 1.2f);
  EXPECT_GT(shakingFrames, 5);
  EXPECT_LE(shakingFrames, int(rig.shake->duration * 60) + 2);
  EXPECT_FALSE(rig.shake->shaking());
  EXPECT_LT(rig.apart(), 1e-4f);
}

TEST(CameraShake, TheTruckStandingStillShakesWhenRunIntoButNotWhenTouched) {
  struct Case {
    const char* what;
    Vec3 carAt, carVelocity;  // a 900 kg box half a metre off the truck
    bool shakes;
  };
  const Case cases[] = {
      {"from behind at 10", {0, 1, -4.5f}, {0, 0, 10}, true},
      {"from the side at 10", {-2.4f, 1, 0}, {10, 0, 0}, true},
      {"touched at 2", {0, 1, -4.5f}, {0, 0, 2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShakeRig rig(100);
    test::body(test::box(*rig.scene, "Car", c.carAt, {1.8f, 1.4f, 4}), 900, false).setVelocity(c.carVelocity);
    bool shook = false;
    for (int i = 0; i < 60; ++i) {
      rig.fx.frames(1, 1.0 / 60);
      shook = shook || rig.shake->shaking();
    }
    EXPECT_EQ(shook, c.shakes);
  }
}

TEST(CameraShake, BrakingToAStopAtAnyRateABrakeCanGiveOrAStopByCodeDoesNotShake) {
  ShakeRig rig(100);  // beyond the stop
  float v = 30;
  rig.truck->setVelocity({0, 0, v});
  for (int i = 0; i < 100 && v > 0; ++i) {
    v = std::max(0.0f, v - 1.0f * 9.81f * 0.02f);  // a full g, beyond any tyre on this ground
    rig.truck->setVelocity({0, 0, v});
    rig.fx.frames(1, 0.02);
    EXPECT_FALSE(rig.shake->shaking()) << "at " << v << " m/s";
  }
  // Nor does a stop outright by code, as the mission holds the vehicle where it arrives in a zone.
  rig.truck->setVelocity({0, 0, 8});
  rig.fx.frames(5, 0.02);
  rig.truck->setVelocity({});
  for (int i = 0; i < 5; ++i) {
    rig.fx.frames(1, 0.02);
    EXPECT_FALSE(rig.shake->shaking());
  }
}

TEST(CameraShake, AWeakerHitDoesNotCutAStrongerShakeShort) {
  ShakeRig rig;
  rig.shake->shake(1);
  rig.fx.frames(3, 1.0 / 60);
  rig.shake->shake(0.2f);
  rig.fx.frames(int(rig.shake->duration * 60) - 6, 1.0 / 60);
  EXPECT_TRUE(rig.shake->shaking());
  rig.fx.frames(8, 1.0 / 60);
  EXPECT_FALSE(rig.shake->shaking());
}

}  // namespace
}  // namespace wr
