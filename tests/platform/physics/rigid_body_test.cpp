#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/physics/capsule_collider.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/physics_fixture.h"

namespace wr {
namespace {

using test::kStep;

TEST(RigidBody, FallsAtTheGamesGravityOnlyWithGravityOn) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  RigidBody& falling = test::body(test::box(scene, "Falling", {0, 100, 0}, {1, 1, 1}), 1, true);
  RigidBody& floating = test::body(test::box(scene, "Floating", {10, 100, 0}, {1, 1, 1}), 1, false);
  fx.frames(50, kStep);
  // Fifty steps make one second, so the speed is one full g. The position below comes to about
  // 94.997, where the exact parabola gives 95.095; the tight tolerance therefore pins the order of
  // integration, velocity before position.
  EXPECT_NEAR(falling.velocity().y, -9.81f, 1e-3f);
  // Semi-implicit Euler over one second: y = 100 - g * dt^2 * n(n+1)/2.
  EXPECT_NEAR(falling.object().transform().position().y, 100 - 9.81 * 0.02 * 0.02 * 50 * 51 / 2, 1e-3);
  EXPECT_EQ(floating.velocity(), Vec3(0));
  EXPECT_EQ(floating.object().transform().position(), Vec3(10, 100, 0));
  floating.setUseGravity(true);
  fx.frames(1, kStep);
  // One step of gravity gives 9.81 * 0.02 = 0.1962 m/s, so switching it on works for a body that
  // has hung still for a second.
  EXPECT_NEAR(floating.velocity().y, -9.81f * 0.02f, 1e-5f);
}

TEST(RigidBody, DragDividesTheVelocityByOnePlusDragTimesStep) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  RigidBody& rb = test::body(test::box(scene, "Puck", {0, 0, 0}, {1, 1, 1}), 3, false);
  rb.drag = 2;
  rb.angularDrag = 0.5f;
  rb.setVelocity({10, 0, 0});
  rb.setAngularVelocity({0, 4, 0});
  fx.frames(10, kStep);
  // Ten steps divide by 1.04 each time, leaving about 6.756 of 10 m/s. The spin is divided by 1.01
  // each time, leaving about 3.621 of 4. The mass of 3 plays no part in either.
  EXPECT_NEAR(rb.velocity().x, 10 / std::pow(1 + 2 * 0.02, 10), 1e-4);
  EXPECT_NEAR(rb.angularVelocity().y, 4 / std::pow(1 + 0.5 * 0.02, 10), 1e-4);
}

TEST(RigidBody, ForceModesChangeTheVelocityByTheirOwnRules) {
  struct Case {
    ForceMode mode;
    float expected;  // velocity after one step from a push of 10 on a 2 kg body
  } cases[] = {
      {ForceMode::Force, 10 / 2.0f * 0.02f},
      {ForceMode::Acceleration, 10 * 0.02f},
      {ForceMode::Impulse, 10 / 2.0f},
      {ForceMode::VelocityChange, 10},
  };
  for (const Case& c : cases) {
    test::EngineFixture fx;
    Scene& scene = fx.emptyScene();
    RigidBody& rb = test::body(test::box(scene, "Block", {0, 0, 0}, {1, 1, 1}), 2, false);
    fx.frames(1, kStep);
    // Put to sleep on purpose, so that the push itself has to wake the body.
    rb.sleep();
    rb.addForce({10, 0, 0}, c.mode);
    EXPECT_FALSE(rb.isSleeping()) << "a push wakes the body";
    fx.frames(1, kStep);
    EXPECT_NEAR(rb.velocity().x, c.expected, 1e-5f) << static_cast<int>(c.mode);
    // Nothing is pushed before this second step. A Force that stayed on would raise the speed from
    // 0.1 to 0.2, while the 5 m/s of an Impulse simply carries on.
    fx.frames(1, kStep);
    EXPECT_NEAR(rb.velocity().x, c.expected, 1e-5f) << "a continuous force lasts one step only";
  }
}

TEST(RigidBody, FrozenAxesKeepNoMotion) {
  using namespace RigidbodyConstraints;
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  RigidBody& noTurn = test::body(test::box(scene, "NoTurn", {0, 0, 0}, {1, 1, 1}), 1, false);
  noTurn.setConstraints(FreezeRotation);
  RigidBody& noFall = test::body(test::box(scene, "NoFall", {5, 10, 0}, {1, 1, 1}), 1, true);
  noFall.setConstraints(FreezePositionY);
  RigidBody& yawOnly = test::body(test::box(scene, "YawOnly", {10, 0, 0}, {1, 1, 1}), 1, false);
  yawOnly.setConstraints(FreezeRotationX | FreezeRotationZ);
  fx.frames(1, kStep);
  // Off-centre pushes that would spin the bodies about every axis.
  for (RigidBody* rb : {&noTurn, &yawOnly})
    rb->addForceAtPosition({0, 50, 50}, rb->position() + Vec3(0.5f, 0.5f, 0.0f), ForceMode::Impulse);
  // The upward 3 m/s has to be dropped by the frozen axis, while 1 m/s along X goes on for 0.4 s
  // and takes the body from x = 5 to about 5.4.
  noFall.setVelocity({1, 3, 0});
  fx.frames(20, kStep);
  EXPECT_EQ(noTurn.angularVelocity(), Vec3(0));
  EXPECT_NEAR(glm::dot(noTurn.object().transform().rotation(), Quat(1, 0, 0, 0)), 1.0f, 1e-6f);
  EXPECT_GT(glm::length(noTurn.velocity()), 1) << "only rotation is frozen";
  EXPECT_FLOAT_EQ(noFall.object().transform().position().y, 10);
  EXPECT_GT(noFall.object().transform().position().x, 5.1f);
  // The arm (0.5, 0.5, 0) and the impulse (0, 50, 50) give a turning impulse of (25, -25, 25). All
  // three axes are driven, and only the unfrozen Y may respond.
  EXPECT_EQ(yawOnly.angularVelocity().x, 0);
  EXPECT_EQ(yawOnly.angularVelocity().z, 0);
  EXPECT_NE(yawOnly.angularVelocity().y, 0);
}

TEST(RigidBody, CentreOfMassMovesTheBalancePointNotTheObject) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& o = test::box(scene, "Beam", {0, 5, 0}, {4, 0.2f, 0.2f});
  RigidBody& rb = test::body(o, 1, false);
  rb.setCenterOfMass({1.5f, 0, 0});
  fx.frames(1, kStep);
  EXPECT_EQ(o.transform().position(), Vec3(0, 5, 0));
  EXPECT_NEAR(glm::distance(rb.worldCenterOfMass(), Vec3(1.5f, 5, 0)), 0, 1e-5f);
  rb.addForceAtPosition({0, 10, 0}, {1.5f, 5, 0}, ForceMode::Impulse);
  fx.frames(1, kStep);
  EXPECT_NEAR(glm::length(rb.angularVelocity()), 0, 1e-5f) << "a push through the centre of mass does not turn";
  // The push acts 1.5 m to the left of the centre of mass, so 10 upwards gives -15 about Z, hence
  // the negative spin expected below. The beam has risen about 0.2 m since the first push, but an
  // offset along the line of the push adds no turning.
  rb.addForceAtPosition({0, 10, 0}, {0, 5, 0}, ForceMode::Impulse);
  fx.frames(1, kStep);
  EXPECT_LT(rb.angularVelocity().z, -0.1f) << "a push at the object's origin, left of the centre, tips it";
}

TEST(RigidBody, RestsOnTheGroundAndFallsAsleep) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  test::ground(scene);
  SceneObject& crate = test::box(scene, "Crate", {3, 2, 7}, {1, 1, 1});
  RigidBody& rb = test::body(crate, 10);
  SceneObject& pill = scene.createObject("Pill");
  pill.transform().setPosition({-3, 3, 0});
  auto& capsule = pill.addComponent<CapsuleCollider>();
  capsule.radius = 0.25f;
  capsule.height = 2;  // caps included: stands 2 m tall
  // With rotation frozen the capsule cannot topple, so its resting height measures its length: the
  // centre is at 1.0 for a total height of 2. If the caps came on top of the height it would rest
  // at 1.25.
  test::body(pill, 5).setConstraints(RigidbodyConstraints::FreezeRotation);
  fx.frames(250, kStep);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(pill.transform().position().y, 1.0f, 0.02f);
  EXPECT_TRUE(rb.isSleeping());
  rb.wakeUp();
  EXPECT_FALSE(rb.isSleeping());
}

TEST(RigidBody, MovingTheObjectByHandTeleportsTheBody) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& o = test::box(scene, "Ball", {0, 0, 0}, {1, 1, 1});
  RigidBody& rb = test::body(o, 1, false);
  rb.setVelocity({1, 0, 0});
  fx.frames(5, kStep);
  o.transform().setPosition({50, 0, 0});
  fx.frames(1, kStep);
  // Five steps had brought the body to x = 0.1. The hand-set 50 has to replace that, and the step
  // then adds 1 * 0.02 on top.
  EXPECT_NEAR(o.transform().position().x, 50.02f, 1e-4f);
  EXPECT_NEAR(rb.velocity().x, 1, 1e-6f) << "a teleport keeps the velocity";
  // The ray sees the body where it now is.
  RaycastHit hit;
  EXPECT_TRUE(PhysicsWorld::of(scene).raycast({50, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->object().name(), "Ball");
}

TEST(RigidBody, KinematicBodyFollowsCodeNeverSleepsAndPushes) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  test::ground(scene);
  SceneObject& pusher = test::box(scene, "Pusher", {0, 0.5f, 0}, {1, 1, 1});
  RigidBody& kin = test::body(pusher, 1);
  // Set before the first frame, so the body is kinematic from its first step although gravity is
  // on.
  kin.isKinematic = true;
  SceneObject& crate = test::box(scene, "Crate", {1.2f, 0.5f, 0}, {1, 1, 1});
  test::body(crate, 1);
  for (int i = 0; i < 150; ++i) {
    // Each target is 0.02 m beyond the last, which at 0.02 s a step is 1 m/s. The last one, for i
    // = 149, is x = 2.98.
    kin.movePosition({0.02f * i, 0.5f, 0});
    fx.frames(1, kStep);
  }
  EXPECT_NEAR(pusher.transform().position().x, 0.02f * 149, 1e-4f);
  EXPECT_NEAR(pusher.transform().position().y, 0.5f, 1e-6f) << "no gravity on a kinematic body";
  EXPECT_NEAR(kin.velocity().x, 1, 1e-3f) << "the velocity of its kinematic motion";
  EXPECT_FALSE(kin.isSleeping());
  // Two 1 m boxes side by side have centres 1 m apart; 0.9 leaves room for slight overlap. The
  // crate started at 1.2 and must now be beyond 3.88.
  EXPECT_GT(crate.transform().position().x, 0.02f * 149 + 0.9f) << "the crate was pushed along";
  // Switching to dynamic hands the body to gravity.
  pusher.transform().setPosition({-10, 5, 0});
  kin.setKinematic(false);
  fx.frames(10, kStep);
  // Ten steps of gravity drop it about 0.22 m, from 5 to roughly 4.78.
  EXPECT_LT(pusher.transform().position().y, 4.9f);
}

// How the race holds the player's vehicle while the crane works, and lets it go again.
TEST(RigidBody, AKinematicBodyReportsTheVelocityCodeGaveItAndDrivesOffWhenDynamicAgain) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  test::ground(scene, 1000, 10);
  test::Car car = test::car(scene, {0, 0.2f, 0});
  fx.frames(50, kStep);
  car.drive(600, 0, 0);
  fx.frames(100, kStep);
  // An ASSERT, because holding the car proves nothing unless it was moving first.
  ASSERT_GT(car.forwardSpeed(), 3);

  RigidBody& rb = *car.body;
  rb.setKinematic(true);
  rb.sleep();
  rb.setVelocity(Vec3(0));
  EXPECT_EQ(rb.velocity(), Vec3(0)) << "read at once, before any step";
  const Vec3 held = car.object->transform().position();
  fx.frames(100, kStep);  // the controls stay as they were: full throttle
  EXPECT_EQ(rb.velocity(), Vec3(0));
  EXPECT_EQ(rb.angularVelocity(), Vec3(0));
  EXPECT_NEAR(glm::distance(car.object->transform().position(), held), 0, 1e-5f);
  rb.setVelocity({0, 0, 4});
  EXPECT_EQ(rb.velocity(), Vec3(0, 0, 4)) << "what code set";
  // The body has no spin, so a point 1 m to the side moves at the same velocity as the body.
  EXPECT_EQ(rb.pointVelocity(held + Vec3(1, 0, 0)), Vec3(0, 0, 4));
  fx.frames(1, kStep);
  EXPECT_EQ(rb.velocity(), Vec3(0)) << "replaced by its motion, which setting the velocity does not cause";
  // Had the 4 m/s moved the body, one step would have carried it 0.08 m.
  EXPECT_NEAR(glm::distance(car.object->transform().position(), held), 0, 1e-5f);

  // The motor torque of 600 set before the hold was never changed, so the car needs no new drive
  // call. The wake-up undoes the sleep requested above.
  rb.setKinematic(false);
  rb.wakeUp();
  fx.frames(100, kStep);
  EXPECT_FALSE(rb.isSleeping());
  EXPECT_GT(car.forwardSpeed(), 3) << "drives off under its own power";
  EXPECT_GT(car.object->transform().position().z, held.z + 3);
  // Allows a tilt of about 8 degrees, so a car that tipped over on release fails here.
  EXPECT_GT(car.object->transform().up().y, 0.99f);
}

// The blow a body takes is how fast the two sides closed in where they met, whichever of them
// moved: a heavy body standing still that a light one runs into takes the full speed, as one
// running into a wall does; landing and resting are none, and something much lighter than the
// weight asked for gives the share of its mass.
TEST(RigidBody, ABlowIsTheClosingSpeedOfBothSidesAcrossTheGround) {
  struct Case {
    const char* what;
    Vec3 otherAt, otherVelocity;
    float otherMass;  // kg of a box of 1.8 x 1.4 x 4 m; without one, a wall 5.5 m ahead
    Vec3 ownVelocity;
    float fullMass;  // weight asked for
    float expected;  // hardest blow over the run, m/s
    Vec3 pushed;     // the blow's normal
  };
  const Case cases[] = {
      {"runs into a wall at 10", {}, {}, 0, {0, 0, 10}, 0, 10, {0, 0, -1}},
      {"stands and is run into from behind at 10", {0, 0, -4.5f}, {0, 0, 10}, 900, {}, 300, 10, {0, 0, 1}},
      {"stands and is run into from the side at 10", {-2.4f, 0, 0}, {10, 0, 0}, 900, {}, 300, 10, {1, 0, 0}},
      {"stands and is touched at 2", {0, 0, -4.5f}, {0, 0, 2}, 900, {}, 300, 2, {0, 0, 1}},
      {"both drive away from the wall, the one behind 3 faster", {0, 0, -4.5f}, {0, 0, -7}, 900, {0, 0, -10}, 300, 3,
       {0, 0, 1}},
      {"runs into an 8 kg box at 18, full weight at 300", {0, 0, 4.5f}, {}, 8, {0, 0, 18}, 300, 18 * 8 / 300.0f,
       {0, 0, -1}},
      {"lands on the ground from 1 m at 7.7", {}, {}, 0, {0, -7.7f, 0}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::EngineFixture fx;
    Scene& scene = fx.emptyScene();
    if (c.otherMass == 0) test::box(scene, "Wall", {0, 0, 8}, {20, 3, 1});
    test::box(scene, "Ground", {0, -2.5f, 0}, {60, 1, 60});
    RigidBody& own = test::body(test::box(scene, "Truck", {0, 0, 0}, {2, 2, 4}), 3400, false);
    own.setVelocity(c.ownVelocity);
    if (c.otherMass > 0) {
      RigidBody& other = test::body(test::box(scene, "Other", c.otherAt, {1.8f, 1.4f, 4}), c.otherMass, false);
      other.setVelocity(c.otherVelocity);
    }
    BodyBlow hardest;
    Vec3 middle{0};  // the body's middle at that blow
    for (int i = 0; i < 40; ++i) {
      fx.frames(1, kStep);
      const BodyBlow b = own.lastStepBlow(c.fullMass);
      if (b.speed <= hardest.speed) continue;
      hardest = b;
      middle = own.transform().position();
    }
    EXPECT_NEAR(hardest.speed, c.expected, 0.05f * c.expected + 0.3f);
    if (c.expected > 0) {
      EXPECT_GT(glm::dot(hardest.normal, c.pushed), 0.99f);
      const Vec3 fromMiddle = hardest.point - middle;
      EXPECT_LT(glm::dot(fromMiddle, c.pushed), -0.5f) << "met on the side the blow came from";
    }
    EXPECT_LT(own.lastStepBlow().speed, 0.3f) << "resting together is no blow";
  }
}

// A small fast body crosses a thin wall within one step; its swept sphere stops it at the wall's
// face and keeps the motion along the wall. What it carries, a trigger or a kinematic part of its
// own, never stops it.
TEST(RigidBody, ASweptSphereStopsAFastBodyAtAThinWallAndLetsItsOwnPartsBy) {
  struct Case {
    float radius;
    bool stopsAtTheWall;
  };
  for (const Case c : {Case{0, false}, Case{0.2f, true}}) {
    SCOPED_TRACE(c.radius);
    test::EngineFixture fx;
    Scene& scene = fx.emptyScene();
    test::box(scene, "Fence", {0, 0, 10}, {20, 3, 0.1f});
    RigidBody& puck = test::body(test::box(scene, "Puck", {0, 0, 0}, {0.5f, 0.5f, 0.5f}), 10, false);
    SceneObject& reach = scene.createObject("Reach", &puck.object());
    reach.transform().setLocalPosition({0, 0, 2});
    reach.addComponent<SphereCollider>().isTrigger = true;
    RigidBody& boom = test::body(test::box(scene, "Boom", {0, 0, 1}, {0.2f, 0.2f, 0.2f}, &puck.object()), 1, false);
    boom.setKinematic(true);
    puck.sweptSphereRadius = c.radius;
    puck.setVelocity({5, 0, 60});  // 1.2 m a step, the wall 0.1 m thick
    float hardestBlow = 0;
    for (int i = 0; i < 20; ++i) {
      fx.frames(1, kStep);
      hardestBlow = std::max(hardestBlow, puck.lastStepBlow().speed);
    }
    const Vec3 p = puck.object().transform().position();
    if (c.stopsAtTheWall) {
      EXPECT_NEAR(hardestBlow, 60, 1) << "the wall Bullet never saw is a blow too";
      EXPECT_LT(p.z, 10 - 0.05f);
      EXPECT_GT(p.z, 10 - 0.05f - 0.25f - 0.05f);  // its face on the wall's
      EXPECT_NEAR(puck.velocity().z, 0, 0.5f);
      EXPECT_GT(p.x, 1);  // slid along it
    } else {
      EXPECT_GT(p.z, 10);  // through
    }
  }
}

}  // namespace
}  // namespace wr
