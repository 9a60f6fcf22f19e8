// A traffic car's route, its driving steps and the gate of its physics tick.
#include <string>
#include <vector>

#include "cameras/general_rotation.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "traffic/traffic_fixture.h"

namespace wr::test {
namespace {

// A template car at rest on flat ground facing +Z, on a two-waypoint path far ahead.
struct ParkedCar : TrafficFixture {
  CarPropEngine* car = nullptr;
  // Controls are off by default, so the physics tick leaves the car's fields alone and a test can
  // call one driving method at a time.
  explicit ParkedCar(const std::string& engineFields = "\"controlsEnabled\": false", const std::string& sceneName = "Race") {
    load(sceneName, {groundObject(), pathObject("Path", {{0, 0, 100}, {0, 0, 200}}), carObject("Car", {0, 0.5f, 0}, 0, "Path", engineFields)});
    // The member `car` hides the inherited car(name), so the call has to be qualified.
    car = &TrafficFixture::car("Car");
    steps(50);  // begun and settled on its wheels
  }
  Transform& node(int i) { return *car->nodes[i]; }
  // Puts waypoint i at an offset from the car, at the car's own height.
  void placeNode(int i, const Vec3& offset) { node(i).setPosition(car->transform().position() + offset); }
};

}  // namespace

TEST(CarRoute, IsEveryActiveDescendantOfThePathInHierarchyOrder) {
  TrafficFixture t;
  // B is inactive and takes its child B1 with it, while C stays although its own child C1 is
  // inactive. A1 standing between A and C shows that a waypoint's children come before its next
  // sibling.
  t.load("Race", {groundObject(), R"({"name": "Path", "components": [{"type": "Path"}], "children": [
      {"name": "A", "position": [0, 0, 20], "children": [{"name": "A1", "position": [0, 0, 10]}]},
      {"name": "B", "active": false, "position": [5, 0, 0], "children": [{"name": "B1"}]},
      {"name": "C", "position": [0, 0, 60], "children": [{"name": "C1", "active": false}]}]})",
                  carObject("Car", {0, 0.5f, 0}, 0, "Path")});
  t.steps(1);
  std::vector<std::string> names;
  for (Transform* n : t.car("Car").nodes) names.push_back(n->object().name());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "A1", "C"}));
}

TEST(CarRoute, AStartingWaypointTheSceneSetsIsKeptWhenItExistsAndIsTheFirstOtherwise) {
  // The path has waypoints 0 to 2, so 2 is the last valid index, 3 is one past the end and -1 lies
  // below the range. Both invalid ones fall back to 0.
  for (const int start : {2, 3, -1}) {
    SCOPED_TRACE(start);
    TrafficFixture t;
    t.load("Race", {groundObject(), pathObject("Path", {{0, 0, 50}, {50, 0, 50}, {50, 0, 0}}),
                    carObject("Car", {0, 0.5f, 0}, 0, "Path", "\"currentNode\": " + std::to_string(start))});
    // Twenty steps are 0.4 s, too short to come within eight units of a waypoint 50 away, so
    // currentNode still shows what the start chose.
    t.steps(20);
    EXPECT_EQ(t.car("Car").currentNode, start == 2 ? 2 : 0);
  }
}

TEST(CarRoute, WaypointsArePassedWithinEightUnitsAndTheLastLeadsBackToTheFirst) {
  struct Case {
    int node;
    float distance;
    int next;
  };
  // The comparison is strict: at exactly 8 the car keeps its waypoint, at 7.99 it moves on. From
  // node 1, the last one, moving on means 0.
  for (const Case c : {Case{0, 8.0f, 0}, Case{0, 7.99f, 1}, Case{1, 7.99f, 0}, Case{1, 8.01f, 1}, Case{0, 0, 1}}) {
    SCOPED_TRACE(testing::Message() << "node " << c.node << " at " << c.distance);
    // Each case needs a new car because the check changes currentNode.
    ParkedCar p;
    p.car->currentNode = c.node;
    p.placeNode(c.node, {0, 0, c.distance});
    p.car->CheckWaypointDistance();
    EXPECT_EQ(p.car->currentNode, c.next);
  }
  ParkedCar p;  // one waypoint per tick, even when the next one is as close
  p.placeNode(0, {0, 0, 1});
  p.placeNode(1, {0, 0, 2});
  p.car->CheckWaypointDistance();
  EXPECT_EQ(p.car->currentNode, 1);
}

TEST(CarSteering, AimsAtTheWaypointScaledByTheSteerLimit) {
  struct Case {
    Vec3 offset;
    float target;
  };
  // The target is 45 times the sideways share of the direction. For (30, 0, 30) that is 45 x
  // 0.7071 = 31.8. A waypoint almost straight behind gives only 45 x 0.5 / 30.004 = 0.75, so the
  // car hardly steers toward it.
  for (const Case c : {Case{{0, 0, 30}, 0}, Case{{30, 0, 0}, 45}, Case{{-30, 0, 0}, -45}, Case{{30, 0, 30}, 45 * 0.70710678f},
                       Case{{0.5f, 0, -30}, 45 * 0.5f / 30.004f}}) {
    SCOPED_TRACE(testing::Message() << c.offset.x << " " << c.offset.z);
    ParkedCar p;
    p.placeNode(0, c.offset);
    p.car->ApplySteer();
    EXPECT_NEAR(p.car->targetSteerAngle, c.target, 0.05f);
  }
}

TEST(CarSteering, TheLimitNarrowsAboveThirtyFiveAndStaysNarrowed) {
  ParkedCar p("\"controlsEnabled\": false, \"maxSpeed\": 100");  // at rest: measures about 0 after using the last speed
  CarPropEngine& car = *p.car;
  car.currentSpeed = 35;
  car.Drive();
  EXPECT_EQ(car.maxSteerAngle, 45) << "exactly 35 leaves it";
  // The speed is set again before each Drive, because the call before it has overwritten it with
  // the measured one.
  car.currentSpeed = 36;
  car.Drive();
  // The top speed over the current speed is added to the old limit and the sum divided by 1.5:
  // (2.78 + 45) / 1.5 = 31.85. The old limit is part of the sum, so the result depends on what it
  // was before.
  EXPECT_NEAR(car.maxSteerAngle, (100.0f / 36 + 45) / 1.5f, 1e-4f);
  EXPECT_NEAR(car.maxSteerAngle, 31.85f, 0.01f);
  car.currentSpeed = 20;
  car.Drive();
  EXPECT_NEAR(car.maxSteerAngle, 31.85f, 0.01f) << "slowing down does not restore it";
}

TEST(CarSteering, TheFrontWheelsEaseTowardTheTargetByStepTimesTurnSpeed) {
  ParkedCar p;
  CarPropEngine& car = *p.car;
  car.targetSteerAngle = 20;
  car.LerpToSteerAngle();
  EXPECT_NEAR(car.wheelFL->steerAngle, 20 * 0.1f, 1e-4f);  // 0.02 s x 5
  EXPECT_NEAR(car.wheelFR->steerAngle, 20 * 0.1f, 1e-4f);
  // Each call covers a tenth of the gap that is left, not of the whole angle: 0 to 2, then 2 + 1.8
  // = 3.8.
  car.LerpToSteerAngle();
  EXPECT_NEAR(car.wheelFL->steerAngle, 2 + 18 * 0.1f, 1e-4f);
  // 0.02 x 80 is 1.6; unclamped, the wheel would swing from 3.8 past the target to about 29.7.
  car.turnSpeed = 80;  // the fraction is clamped to 1
  car.LerpToSteerAngle();
  EXPECT_FLOAT_EQ(car.wheelFL->steerAngle, 20);
  EXPECT_EQ(car.wheelRL->steerAngle, 0) << "the rear wheels never steer";
}

TEST(CarMotor, DrivesAllFourWheelsBelowTopSpeedAndCoastsAtIt) {
  struct Case {
    float maxSpeed;
    bool braking;
    float motor;  // times maxMotorTorque
    float rearBrake;  // times maxBrakeTorque
  };
  // maxSpeed here is relative to what the car measures at rest (nearly 0): 0 is "at top speed".
  for (const Case c : {Case{0, false, 0, 0}, Case{0.001f, false, 1, 0}, Case{60, true, 0, 1}, Case{60, false, 1, 0}}) {
    SCOPED_TRACE(testing::Message() << "top speed " << c.maxSpeed << (c.braking ? " braking" : ""));
    ParkedCar p;
    CarPropEngine& car = *p.car;
    // This first call only measures the speed at rest, so that the top speed can be set relative
    // to it. The second call then compares the two.
    car.Drive();
    car.maxSpeed = car.currentSpeed + c.maxSpeed;
    car.isBraking = c.braking;
    car.Drive();
    car.Braking();
    // Braking cuts the motor on all four wheels even below top speed, but the brake torque goes to
    // the rear pair alone.
    for (WheelCollider* w : {car.wheelFL, car.wheelFR, car.wheelRL, car.wheelRR}) EXPECT_EQ(w->motorTorque, c.motor * car.maxMotorTorque);
    EXPECT_EQ(car.wheelRL->brakeTorque, c.rearBrake * car.maxBrakeTorque);
    EXPECT_EQ(car.wheelRR->brakeTorque, c.rearBrake * car.maxBrakeTorque);
    EXPECT_EQ(car.wheelFL->brakeTorque, 0);
    EXPECT_EQ(car.wheelFR->brakeTorque, 0);
  }
}

TEST(CarMotor, MeasuresItsSpeedFromTheFrontLeftWheelInTheTrafficUnit) {
  // 2.1 pi x radius x rpm x 60 / 1000 is 3.78 x the rolling speed in metres a second.
  TrafficFixture t;
  // The path lies straight ahead and too far to be reached in the 260 steps, so the car drives
  // without a bend and forward speed equals rolling speed.
  t.load("Race", {groundObject(), pathObject("Path", {{0, 0, 300}, {0, 0, 400}}), carObject("Car", {0, 0.5f, 0}, 0, "Path")});
  CarPropEngine& car = t.car("Car");
  t.steps(250);
  car.maxSpeed = 0;  // coasting, so that the tyres roll without slip
  t.steps(10);
  const float metresPerSecond = glm::dot(car.getComponent<RigidBody>()->velocity(), car.transform().forward());
  // Guards the ratio below: near standstill, small errors in either speed would swamp it.
  ASSERT_GT(metresPerSecond, 8);
  // One metre a second is 3.6 km/h; using 2.1 pi where a circumference has 2 pi raises that by
  // 1.05 to 3.78.
  EXPECT_NEAR(car.currentSpeed / metresPerSecond, 3.78f, 0.15f);
}

TEST(CarTick, DoesNothingAtAllWhileControlsAreOff) {
  ParkedCar p;
  CarPropEngine& car = *p.car;
  // Arbitrary values that differ from one another, so that any write by the tick would show.
  for (WheelCollider* w : {car.wheelFL, car.wheelFR, car.wheelRL, car.wheelRR}) {
    w->motorTorque = 7;
    w->brakeTorque = 3;
    w->steerAngle = 2;
  }
  car.currentSpeed = 55;
  car.targetSteerAngle = 30;
  car.isBraking = true;
  p.steps(300);  // six seconds, at 55: a save would be due
  for (WheelCollider* w : {car.wheelFL, car.wheelFR, car.wheelRL, car.wheelRR}) {
    EXPECT_EQ(w->motorTorque, 7);
    EXPECT_EQ(w->brakeTorque, 3);
    EXPECT_EQ(w->steerAngle, 2);
  }
  EXPECT_EQ(car.currentSpeed, 55);
  EXPECT_EQ(car.savePositionTimer, 4);
  EXPECT_EQ(car.currentNode, 0);
  EXPECT_TRUE(car.isBraking);
}

TEST(CarTick, AnEmptyRouteDoesNotDriveAndSaysSoOnce) {
  TrafficFixture t;
  std::vector<std::string> lines;
  // The sink goes in before the scene loads, so that lines logged while the car begins are counted
  // too.
  t.engine().log().addSink([&](const LogLine& l) { lines.push_back(l.text); });
  t.load("Race", {groundObject(), R"({"name": "Path"})", carObject("Car", {0, 0.5f, 0}, 0, "Path")});
  CarPropEngine& car = t.car("Car");
  t.steps(200);
  EXPECT_TRUE(car.nodes.empty());
  EXPECT_EQ(car.wheelFL->motorTorque, 0);
  // The car's own height is put into the reference point, so settling on the wheels does not
  // count, only sideways or forward drift.
  EXPECT_LT(glm::length(car.transform().position() - Vec3(0, car.transform().position().y, 0)), 0.05f);
  int said = 0;
  for (const std::string& l : lines) said += l.find("no waypoints") != std::string::npos;
  EXPECT_EQ(said, 1);
}

TEST(CarBegin, TakesTheDifficultyIncreaseIntoTheTopSpeedAndFlipsTheLayerMask) {
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "DifficultyIncrease 15" : "no DifficultyIncrease");
    TrafficFixture t;
    // The preference has to be stored before the first step, in which the car begins and reads it.
    if (stored) t.fx.prefs().setFloat("DifficultyIncrease", 15);
    t.load("Race", {groundObject(), pathObject("Path", {{0, 0, 50}}),
                    carObject("Car", {3, 0.5f, 4}, 0, "Path", "\"maxSpeed\": 50, \"layerMask\": 4, \"centerOfMass\": [0, -0.2, 0.1]")});
    t.steps(1);
    CarPropEngine& car = t.car("Car");
    EXPECT_EQ(car.maxSpeed, stored ? 65 : 50);
    // The original top speed is taken after the increase, so it is 65 with the preference stored
    // and not the 50 of the scene.
    EXPECT_EQ(car.originalMaxSpeed, car.maxSpeed);
    EXPECT_EQ(car.originalSteerAngle, 45);
    EXPECT_EQ(car.layerMask, ~4u);
    EXPECT_EQ(car.currentPosition, Vec3(3, 0.5f, 4));
    EXPECT_EQ(car.getComponent<RigidBody>()->centerOfMass(), Vec3(0, -0.2f, 0.1f));
    EXPECT_FLOAT_EQ(car.originalDrag, 0.05f);
  }
}

}  // namespace wr::test

namespace wr::test {

TEST(CarPositionSave, HappensAtTheFirstTickAfterFourRealSecondsOnTheRoadAboveForty) {
  struct Case {
    const char* what;
    float timeScale;
    double offRoadUntil;  // real seconds
    float maxSpeed;
    float loopAside;      // metres the loop runs beside the car's way
    bool saves;
  };
  const Case cases[] = {
      {"time scale 1", 1, 0, 60, 0, true},
      {"time scale 2: four real seconds are eight of game time", 2, 0, 60, 0, true},
      {"off the road until 7 s", 1, 7, 60, 0, true},
      {"never above 40", 1, 0, 30, 0, false},
      {"on a road beside its own loop", 1, 0, 60, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrafficFixture t;
    // From the last waypoint, behind the car, to the first, ahead of it: the car drives along it.
    const float x = c.loopAside;
    t.load("Race", {groundObject(), pathObject("Path", {{x, 0, 400}, {x, 0, 500}, {x, 0, -100}}),
                    carObject("Car", {0, 0.5f, 0}, 0, "Path", "\"maxSpeed\": " + std::to_string(c.maxSpeed))});
    t.engine().setTimeScale(c.timeScale);
    CarPropEngine& car = t.car("Car");
    t.fx.frames(1, 0.02 / c.timeScale);  // begin keeps the start as the first respawn point
    double real = 0.02 / c.timeScale;
    int saves = 0;
    bool due = false;  // four real seconds have passed since the start or the last save
    for (int step = 0; step < 500 && saves < 1; ++step) {
      car.circuitOut = real < c.offRoadUntil;
      const Vec3 before = car.currentPosition;
      t.fx.frames(1, 0.02 / c.timeScale);
      real += 0.02 / c.timeScale;
      if (real > 4 + 1e-4) due = true;
      const bool may = due && !car.circuitOut && car.currentSpeed > 40 && c.loopAside == 0;
      const bool saved = car.currentPosition != before;
      if (real < 4 - 1e-4) {
        ASSERT_FALSE(saved) << "at " << real << " s";
      }
      if (due) {
        ASSERT_EQ(saved, may) << "at " << real << " s, speed " << car.currentSpeed;
      }
      if (saved) {
        ++saves;
        EXPECT_LT(glm::distance(car.currentPosition, car.transform().position()), 0.5f) << "where the car was in that tick";
        EXPECT_EQ(car.currentRotation, Quat(1, 0, 0, 0));
        EXPECT_EQ(car.saveCurrentNode, car.currentNode);
        EXPECT_EQ(car.savePositionTimer, 4);
        if (c.offRoadUntil > 0) {
          EXPECT_NEAR(real, c.offRoadUntil, 0.05);
        }
      }
    }
    EXPECT_EQ(saves > 0, c.saves);
  }
}

}  // namespace wr::test
