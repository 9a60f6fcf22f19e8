#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "platform/physics/physics_fixture.h"
#include "support/allocation_counter.h"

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

// A car's shell (a 2 x 1 x 4 m trigger box on a body that hangs in the air) against a zone that
// joined the world before it: a road sheet as a flat grid, a single triangle, a box turned by
// 45 degrees. Each pair of cases sits just inside and just outside, where the bounds of the two
// still overlap and only the shapes decide.
TEST(Triggers, ShellsAndBallsMeetRoadSheetsTrianglesAndTurnedBoxesExactlyWhereTheyOverlap) {
  enum class Zone { Grid, Triangle, TurnedBox };
  struct Case {
    const char* name;
    Zone zone;
    Vec3 at;
    float turn;  // degrees about Y
    bool meets;
    bool ball = false;  // a ball of 0.5 m radius (a crane's reach) instead of the car's shell box
  };
  const Case cases[] = {
      {"sheet under the shell's floor", Zone::Grid, {3, 0.45f, 3}, 0, true},
      {"sheet just below the shell", Zone::Grid, {3, 0.55f, 3}, 0, false},
      {"shell over the sheet's edge", Zone::Grid, {10.9f, 0.3f, 0}, 0, true},
      {"shell just past the sheet's edge", Zone::Grid, {11.1f, 0.3f, 0}, 0, false},
      {"turned shell's corner over the edge", Zone::Grid, {11.9f, 0.3f, 0}, 45, true},
      {"turned shell's corner past the edge", Zone::Grid, {12.3f, 0.3f, 0}, 45, false},
      {"shell on the triangle", Zone::Triangle, {3, 0.3f, 3}, 0, true},
      {"shell beside the long edge", Zone::Triangle, {7.5f, 0.3f, 7.5f}, 0, false},
      {"shell against the turned box's face", Zone::TurnedBox, {1.0f, 0, 1.0f}, 0, true},
      {"shell off the turned box's face", Zone::TurnedBox, {1.9f, 0, 1.9f}, 0, false},
      {"ball just over the sheet", Zone::Grid, {3, 0.45f, 3}, 0, true, true},
      {"ball just above the sheet", Zone::Grid, {3, 0.55f, 3}, 0, false, true},
      {"ball over the sheet's edge", Zone::Grid, {10.4f, 0.1f, 0}, 0, true, true},
      {"ball past the sheet's edge", Zone::Grid, {10.6f, 0.1f, 0}, 0, false, true},
      {"ball near the triangle's long edge", Zone::Triangle, {5.3f, 0, 5.3f}, 0, true, true},
      {"ball beside the triangle's long edge", Zone::Triangle, {5.4f, 0, 5.4f}, 0, false, true},
      {"ball near the triangle's corner", Zone::Triangle, {-0.25f, 0.25f, -0.25f}, 0, true, true},
      {"ball beside the triangle's corner", Zone::Triangle, {-0.3f, 0.3f, -0.3f}, 0, false, true},
      {"ball against the turned box's edge", Zone::TurnedBox, {1.85f, 0, 0}, 0, true, true},
      {"ball off the turned box's edge", Zone::TurnedBox, {1.95f, 0, 0}, 0, false, true},
      {"ball against the turned box's face", Zone::TurnedBox, {1.0f, 0, 1.0f}, 0, true, true},
      {"ball off the turned box's face", Zone::TurnedBox, {1.1f, 0, 1.1f}, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::EngineFixture fx;
    Scene& scene = fx.emptyScene();
    SceneObject& zone = scene.createObject("Zone");
    zone.setTag("Circuit");
    switch (c.zone) {
      case Zone::Grid: {
        auto& mesh = zone.addComponent<MeshCollider>();
        mesh.size = {20, 20};
        mesh.tileSize = 5;
        mesh.isTrigger = true;
        break;
      }
      case Zone::Triangle: {
        auto& mesh = zone.addComponent<MeshCollider>();
        mesh.vertices = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}};
        mesh.triangles = {0, 1, 2};
        mesh.isTrigger = true;
        break;
      }
      case Zone::TurnedBox:
        zone.transform().setRotation(math::euler({0, 45, 0}));
        zone.addComponent<BoxCollider>().size = {2, 2, 2};
        zone.getComponent<BoxCollider>()->isTrigger = true;
        break;
    }
    SceneObject& car = scene.createObject("Car");
    car.transform().setPosition(c.at);
    car.transform().setRotation(math::euler({0, c.turn, 0}));
    test::body(car, 900, false);
    if (c.ball) {
      SceneObject& ball = scene.createObject("Reach", &car);
      auto& sphere = ball.addComponent<SphereCollider>();
      sphere.radius = 0.5f;
      sphere.isTrigger = true;
    } else {
      SceneObject& shell = test::box(scene, "Shell", c.at, c.zone == Zone::TurnedBox ? Vec3(1, 1, 1) : Vec3(2, 1, 4), &car);
      shell.transform().setRotation(car.transform().rotation());
      shell.getComponent<BoxCollider>()->isTrigger = true;
    }
    auto& log = car.addComponent<TriggerRecorder>();
    fx.frames(1, 0);
    fx.frames(2, kStep);
    if (c.meets) EXPECT_THAT(log.calls, ElementsAre("1 enter Zone Circuit", "1 stay Zone Circuit", "2 stay Zone Circuit"));
    else EXPECT_THAT(log.calls, IsEmpty());
  }
}

// A body's solid box (no shell) finds a fixed trigger sheet itself, and leaves it.
TEST(Triggers, ABodyDrivingOffAFixedSheetLeavesIt) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& sheet = scene.createObject("Sheet");
  sheet.setTag("Circuit");
  auto& mesh = sheet.addComponent<MeshCollider>();
  mesh.size = {10, 10};
  mesh.isTrigger = true;
  auto& sheetLog = sheet.addComponent<TriggerRecorder>();
  SceneObject& cart = test::box(scene, "Cart", {3.6f, 0.2f, 0}, {1, 1, 1});
  test::body(cart, 100, false);
  auto& cartLog = cart.addComponent<TriggerRecorder>();
  fx.frames(1, 0);
  fx.frames(1, kStep);
  for (int i = 0; i < 3; ++i) {  // a metre per step: off the sheet in step 3
    cart.getComponent<RigidBody>()->setVelocity({50, 0, 0});
    fx.frames(1, kStep);
  }
  EXPECT_THAT(cartLog.calls, ElementsAre("1 enter Sheet Circuit", "1 stay Sheet Circuit", "2 stay Sheet Circuit",
                                         "3 exit Sheet Circuit"));
  EXPECT_THAT(sheetLog.calls, ElementsAre("1 enter Cart Untagged", "1 stay Cart Untagged", "2 stay Cart Untagged",
                                          "3 exit Cart Untagged"));
}

// Counts the trigger calls it receives without keeping anything (no allocation of its own).
struct StayCounter : Component {
  int stays = 0, enters = 0;
  void triggerEnter(Collider&) override { ++enters; }
  void triggerStay(Collider&) override { ++stays; }
};

// Two cars with shells driving on a road sheet, touching each other: once running, the steps
// with their trigger contacts allocate nothing.
TEST(Triggers, StepsWithContactsGoingOnAllocateNothing) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  test::ground(scene, 200, 10);
  SceneObject& sheet = scene.createObject("Sheet");
  sheet.setTag("Circuit");
  auto& road = sheet.addComponent<MeshCollider>();
  road.size = {200, 200};
  road.isTrigger = true;
  test::Car cars[2] = {test::car(scene, {0, 0.6f, 0}, "A"), test::car(scene, {1.5f, 0.6f, 0}, "B")};
  StayCounter* counters[2];
  for (int i = 0; i < 2; ++i) {
    SceneObject& shell = test::box(scene, "Shell", cars[i].object->transform().position() + Vec3(0, 0.6f, 0), {2, 1.4f, 4.4f},
                                   cars[i].object);
    shell.getComponent<BoxCollider>()->isTrigger = true;
    counters[i] = &cars[i].object->addComponent<StayCounter>();
    cars[i].drive(200, 0, 0);
  }
  fx.frames(1, 0);
  PhysicsWorld& world = PhysicsWorld::of(scene);
  for (int i = 0; i < 20; ++i) world.physicsStep(0.02f);
  const int staysBefore = counters[0]->stays;
  test::AllocationScope scope;
  for (int i = 0; i < 20; ++i) world.physicsStep(0.02f);
  EXPECT_EQ(scope.count(), 0u);
  // Car A hears of its shell meeting the sheet, the ground, B's chassis and B's shell, and of
  // its chassis inside B's shell: five contacts, every step.
  EXPECT_EQ(counters[0]->stays - staysBefore, 20 * 5);
  EXPECT_GT(cars[0].speed(), 0.5f) << "the cars were driving";
}

}  // namespace
}  // namespace wr
