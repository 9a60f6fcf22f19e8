#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "platform/physics/physics_fixture.h"

namespace wr {
namespace {

using test::kStep;
using test::TriggerRecorder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A 2 m finish zone at the origin and a 1 m ball 3 m to its left, moving right at 50 m/s
// (one metre per step): it touches the zone in steps 2 to 4 and has left it in step 5.
struct ZoneAndBall {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& zone = test::box(scene, "Zone", {0, 0, 0}, {2, 2, 2});
  SceneObject& ball = scene.createObject("Ball");
  TriggerRecorder* zoneLog = nullptr;
  TriggerRecorder* ballLog = nullptr;
  RigidBody* rb = nullptr;

  explicit ZoneAndBall(bool kinematic = false) {
    zone.setTag("Finish");
    zone.getComponent<BoxCollider>()->isTrigger = true;
    zoneLog = &zone.addComponent<TriggerRecorder>();
    ball.setTag("Player");
    ball.transform().setPosition({-3, 0, 0});
    ball.addComponent<SphereCollider>().radius = 0.5f;
    rb = &test::body(ball, 1, false);
    rb->isKinematic = kinematic;
    ballLog = &ball.addComponent<TriggerRecorder>();
    fx.frames(1, 0);  // begin the components before the first step
  }
  void run(int steps) {
    for (int i = 0; i < steps; ++i) {
      if (rb->isKinematic) rb->movePosition(ball.transform().position() + Vec3(1, 0, 0));
      else rb->setVelocity({50, 0, 0});
      fx.frames(1, kStep);
    }
  }
};

TEST(Triggers, EnterStayAndExitArriveInTheirStepsOnBothSides) {
  for (bool kinematic : {false, true}) {
    ZoneAndBall f(kinematic);
    f.run(7);
    EXPECT_THAT(f.zoneLog->calls, ElementsAre("2 enter Ball Player", "2 stay Ball Player", "3 stay Ball Player",
                                              "4 stay Ball Player", "5 exit Ball Player"))
        << "kinematic " << kinematic;
    EXPECT_THAT(f.ballLog->calls, ElementsAre("2 enter Zone Finish", "2 stay Zone Finish", "3 stay Zone Finish",
                                              "4 stay Zone Finish", "5 exit Zone Finish"))
        << "kinematic " << kinematic;
  }
}

TEST(Triggers, DisablingAColliderInContactEndsItSilentlyAndEnablingStartsAnew) {
  ZoneAndBall f;
  f.run(2);
  f.rb->setVelocity({0, 0, 0});
  f.ball.getComponent<SphereCollider>()->setEnabled(false);
  f.fx.frames(2, kStep);
  f.ball.getComponent<SphereCollider>()->setEnabled(true);
  f.fx.frames(1, kStep);
  EXPECT_THAT(f.zoneLog->calls, ElementsAre("2 enter Ball Player", "2 stay Ball Player", "5 enter Ball Player",
                                            "5 stay Ball Player"));
}

TEST(Triggers, DeactivatingAnObjectInContactEndsItWithoutExit) {
  ZoneAndBall f;
  f.run(3);
  f.rb->setVelocity({0, 0, 0});
  f.zone.setActive(false);
  f.fx.frames(2, kStep);
  EXPECT_THAT(f.ballLog->calls, ElementsAre("2 enter Zone Finish", "2 stay Zone Finish", "3 stay Zone Finish"));
  f.zone.setActive(true);
  f.fx.frames(1, kStep);
  EXPECT_EQ(f.ballLog->calls.back(), "6 stay Zone Finish");
  EXPECT_EQ(f.ballLog->calls[f.ballLog->calls.size() - 2], "6 enter Zone Finish");
}

TEST(Triggers, ChildCollidersReportToTheirOwnObjectAndToTheBodysObject) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& zone = test::box(scene, "BrakeZone", {0, 0, 0}, {4, 4, 4});
  zone.setTag("BrakeZone");
  zone.getComponent<BoxCollider>()->isTrigger = true;
  SceneObject& truck = scene.createObject("Truck");
  truck.transform().setPosition({10, 0, 0});
  test::body(truck, 1000, false);
  auto& truckLog = truck.addComponent<TriggerRecorder>();
  SceneObject& bumper = test::box(scene, "Bumper", {9, 0, 0}, {0.5f, 0.5f, 0.5f}, &truck);
  auto& bumperLog = bumper.addComponent<TriggerRecorder>();
  // A trigger carried by the truck, and a static solid it must never report (two statics).
  SceneObject& sensor = test::box(scene, "Sensor", {12, 0, 0}, {1, 1, 1}, &truck);
  sensor.getComponent<BoxCollider>()->isTrigger = true;
  test::box(scene, "Rock", {12, 0, 0}, {0.5f, 0.5f, 0.5f});
  auto& zoneLog = zone.addComponent<TriggerRecorder>();
  fx.frames(1, 0);
  fx.frames(1, kStep);  // the truck stands on the rock for one step, then drives at 1 m per step
  truck.getComponent<RigidBody>()->setVelocity({-50, 0, 0});
  fx.frames(8, kStep);
  ASSERT_FALSE(bumperLog.calls.empty());
  EXPECT_EQ(bumperLog.calls.front(), "8 enter BrakeZone BrakeZone");
  EXPECT_EQ(zoneLog.calls.front(), "8 enter Bumper Untagged") << "the other collider's own object gives the tag";
  EXPECT_THAT(truckLog.calls, ::testing::ElementsAreArray({"1 enter Rock Untagged", "1 stay Rock Untagged",
                                                           "2 exit Rock Untagged", "8 enter BrakeZone BrakeZone",
                                                           "8 stay BrakeZone BrakeZone", "9 stay BrakeZone BrakeZone"}));
  SceneObject& rock = *scene.find("Rock");
  EXPECT_FALSE(rock.getComponent<BoxCollider>()->attachedRigidbody());
  EXPECT_EQ(sensor.getComponent<BoxCollider>()->attachedRigidbody(), truck.getComponent<RigidBody>());
}

TEST(Triggers, NothingIsReportedBetweenTwoStaticColliders) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& zone = test::box(scene, "Zone", {0, 0, 0}, {2, 2, 2});
  zone.getComponent<BoxCollider>()->isTrigger = true;
  auto& log = zone.addComponent<TriggerRecorder>();
  test::box(scene, "Post", {0.5f, 0, 0}, {1, 1, 1});
  fx.frames(5, kStep);
  EXPECT_THAT(log.calls, IsEmpty());
}

}  // namespace
}  // namespace wr
