// A traffic car's trigger reactions and its timed sequences: barrier reverse, road and brake-zone
// top speeds, respawn countdowns and the blink.
#include <string>
#include <vector>

#include "cameras/general_rotation.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/mesh_renderer.h"
#include "traffic/max_speed_limiter.h"
#include "traffic/traffic_fixture.h"

namespace wr::test {
namespace {

// Static volumes far from the car, one per tag, that the tests hand to the trigger calls.
std::vector<std::string> volumes() {
  // `extra` is spliced into the component array after the box, so it must begin with a comma.
  auto volume = [](const std::string& name, const std::string& tag, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": [300, 0, 300],
      "components": [{"type": "BoxCollider", "isTrigger": true})" + extra + "]}";
  };
  // Two Circuit volumes allow two road exits in a row. The three brake zones differ in their
  // limiter: one with a limit of 25, one with no limit set, one without the component.
  return {volume("Road", "Circuit"), volume("Road2", "Circuit"), volume("Barrier", "CircuitBarrier"),
          volume("Zone25", "BrakeZone", R"(, {"type": "MaxSpeedLimiter", "maxSpeedLimit": 25})"),
          volume("ZoneUnset", "BrakeZone", R"(, {"type": "MaxSpeedLimiter"})"), volume("ZoneBare", "BrakeZone"),
          volume("Terrain", "Terrain"), volume("Other", "Enemy"), volume("Truck", "Player"), volume("Wall", "Untagged")};
}

struct RecoveryScene : TrafficFixture {
  CarPropEngine* car = nullptr;
  std::vector<std::string> log;
  explicit RecoveryScene(const std::string& sceneName = "Race", const std::string& engineFields = "\"controlsEnabled\": false, \"maxSpeed\": 50") {
    // The sink is added before loading so that it hears the car begin. It holds `this`, so a
    // RecoveryScene must stay where it was constructed.
    engine().log().addSink([this](const LogLine& l) { log.push_back(l.text); });
    std::vector<std::string> objects = volumes();
    objects.push_back(groundObject());
    objects.push_back(pathObject("Path", {{0, 0, 200}, {0, 0, 300}}));
    objects.push_back(carObject("Car", {0, 0.5f, 0}, 0, "Path", engineFields));
    load(sceneName, objects);
    car = &TrafficFixture::car("Car");
    // One step lets the car begin and record its original values; its first blink is still running
    // afterwards.
    steps(1);
  }
  // The name must be one of those in volumes(), since the lookup is dereferenced unchecked.
  Collider& volume(const std::string& name) { return *scene().find(name)->getComponent<Collider>(); }
  int said(const std::string& text) const {
    int n = 0;
    // Whole lines are compared, so a message with anything added to it does not count.
    for (const std::string& l : log) n += l == text;
    return n;
  }
  float drag() { return car->getComponent<RigidBody>()->drag; }
};

}  // namespace

TEST(CarZones, TopSpeedAndDragFollowTheRoadAndTheBrakeZones) {
  struct Event {
    bool enter;
    const char* volume;
  };
  struct Case {
    const char* what;
    float before;  // the top speed just before the events (begin gives 50)
    std::vector<Event> events;
    float maxSpeed;
    bool circuitOut;
    float drag;
  };
  // Leaving the road divides the current top speed by three, 120 to 40 and a second time to 13.3,
  // while returning sets three times the begin speed, 3 x 50 = 150, whatever it was before. Off
  // the road, zones are ignored both ways: 25 in the zone becomes 8.33 on leaving the road and
  // stays there at the zone's exit.
  const Case cases[] = {
      {"leaving the road at 120 gives 40", 120, {{false, "Road"}}, 40, true, 0.3f},
      {"coming back gives three times the begin speed, not 120", 120, {{false, "Road"}, {true, "Road"}}, 150, false, 0.05f},
      {"two exits in a row leave a ninth", 120, {{false, "Road"}, {false, "Road2"}}, 120.0f / 9, true, 0.3f},
      {"entering the road while on it changes nothing", 50, {{true, "Road"}}, 50, false, 0.05f},
      {"a brake zone's limit while in it", 50, {{true, "Zone25"}}, 25, false, 0.05f},
      {"the begin speed again on leaving the zone", 50, {{true, "Zone25"}, {false, "Zone25"}}, 50, false, 0.05f},
      {"after coming back, the begin speed at a zone's exit", 150, {{false, "Zone25"}}, 50, false, 0.05f},
      {"a zone entered off the road is ignored", 50, {{false, "Road"}, {true, "Zone25"}}, 50.0f / 3, true, 0.3f},
      {"a zone left off the road keeps the speed", 50, {{true, "Zone25"}, {false, "Road"}, {false, "Zone25"}}, 25.0f / 3, true, 0.3f},
      {"an unset limit gives 0", 50, {{true, "ZoneUnset"}}, 0, false, 0.05f},
      {"a zone without a limiter leaves the speed", 70, {{true, "ZoneBare"}}, 70, false, 0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecoveryScene s;
    ASSERT_EQ(s.car->originalMaxSpeed, 50);
    // Set after the car has begun, so originalMaxSpeed remains 50 and the cases can tell it from
    // the speed before the events.
    s.car->maxSpeed = c.before;
    for (const Event& e : c.events) {
      // The triggers are called directly; the car never touches these volumes, so only the listed
      // events act on it.
      if (e.enter) s.car->triggerEnter(s.volume(e.volume));
      else s.car->triggerExit(s.volume(e.volume));
    }
    EXPECT_FLOAT_EQ(s.car->maxSpeed, c.maxSpeed);
    EXPECT_EQ(s.car->circuitOut, c.circuitOut);
    EXPECT_FLOAT_EQ(s.drag(), c.drag);
  }
}

TEST(CarZones, AnUnsetZoneLimitStopsTheMotorUntilTheCarLeavesTheZone) {
  // A real zone across the road: the car's shell enters and leaves it.
  TrafficFixture t;
  t.load("Race", {groundObject(), pathObject("Path", {{0, 0, 300}, {0, 0, 400}}),
                  R"({"name": "Zone", "tag": "BrakeZone", "layer": 2, "position": [0, 1, 40],
                      "components": [{"type": "BoxCollider", "isTrigger": true, "size": [10, 3, 4]}, {"type": "MaxSpeedLimiter"}]})",
                  carObject("Car", {0, 0.5f, 0}, 0, "Path")});
  CarPropEngine& car = t.car("Car");
  bool wasIn = false, leftAgain = false;
  for (int step = 0; step < 1000 && !leftAgain; ++step) {
    t.steps(1);
    const float z = car.transform().position().z;
    // The zone spans z 38 to 42. The 2.3 is the shell's reach of 2.05 plus a margin of 0.25, so
    // `in` turns false only when the shell is certainly clear.
    const bool in = z > 38 - 2.3f && z < 42 + 2.3f;  // the shell reaches 2.05 ahead and behind
    // A narrow band around the centre, where the shell has long been inside and the limit has
    // taken effect.
    if (z > 39 && z < 41) {
      wasIn = true;
      EXPECT_EQ(car.maxSpeed, 0);
      EXPECT_EQ(car.wheelFL->motorTorque, 0) << "at z " << z;
    }
    if (wasIn && !in) {
      leftAgain = true;
      // One more step lets the tick set the motor from the restored top speed.
      t.steps(1);
      EXPECT_EQ(car.maxSpeed, car.originalMaxSpeed);
      EXPECT_EQ(car.wheelFL->motorTorque, car.maxMotorTorque);
    }
  }
  // Without this, a car that stopped in the zone would let the loop run out and the test pass.
  EXPECT_TRUE(wasIn && leftAgain) << "the car coasts through the zone";
}

TEST(CarBarrier, ForwardHalfASecondThenReverseAtFullLockAndASecondContactIsIgnored) {
  // These fields leave out controlsEnabled, because the reverse has to run in the car's own
  // physics tick.
  RecoveryScene s("Race", "\"maxSpeed\": 50");
  CarPropEngine& car = *s.car;
  s.steps(60);
  // Read after driving, since speed may have narrowed the limit; the reverse adds its 20 to
  // whatever it is now.
  const float steerLimit = car.maxSteerAngle;
  car.triggerEnter(s.volume("Barrier"));
  EXPECT_TRUE(car.hasCollided);
  EXPECT_EQ(s.said("Contra la barrera"), 1);
  double t = 0;
  auto frame = [&] {
    s.fx.frames(1);
    t += 1.0 / 60;
  };
  while (t < 0.45) frame();
  // The checks at 0.45 s and 0.55 s bracket the switch at half a second without depending on the
  // exact frame.
  EXPECT_FALSE(car.isDrivingBackwards) << "still forward at " << t;
  while (t < 0.55) frame();
  ASSERT_TRUE(car.isDrivingBackwards);
  EXPECT_EQ(s.said("Sí, volvemos"), 1);
  EXPECT_EQ(car.turnSpeed, 7);
  const float reverseLimit = car.maxSteerAngle;
  EXPECT_FLOAT_EQ(reverseLimit, steerLimit + 20);

  while (t < 1.5) frame();
  EXPECT_EQ(car.targetSteerAngle, reverseLimit) << "full lock to the right";
  EXPECT_EQ(car.wheelRL->motorTorque, -car.maxMotorTorque);
  EXPECT_LT(car.currentSpeed, 0) << "the wheels turn backwards";
  // The time left in the reverse. A second contact that counted would set it back to 2.2.
  const float left = car.reverseDriving;
  car.triggerEnter(s.volume("Barrier"));  // a second contact within the reverse
  EXPECT_EQ(car.reverseDriving, left);
  EXPECT_EQ(s.said("Contra la barrera"), 1);

  // Reverse lasts 2.2 s of physics steps from the switch.
  while (car.isDrivingBackwards && t < 5) frame();
  // Half a second forward plus 2.2 s in reverse; the tolerance covers the difference between
  // frames and physics steps.
  EXPECT_NEAR(t, 0.5 + 2.2, 0.06);
  EXPECT_FALSE(car.hasCollided);
  // The 20 is taken off again, which brings the limit back to its value before the contact.
  EXPECT_FLOAT_EQ(car.maxSteerAngle, reverseLimit - 20);
  EXPECT_EQ(car.turnSpeed, 5);
  // One line per physics step: 2.2 s / 0.02 s = 110.
  EXPECT_NEAR(s.said("Vamos allá, marcha atrás"), 110, 2);
  for (SceneObject* w : car.wheels) EXPECT_EQ(w->getComponent<GeneralRotation>()->rotationSpeedX, 15);
  s.fx.frames(120);
  for (SceneObject* w : car.wheels) EXPECT_EQ(w->getComponent<GeneralRotation>()->rotationSpeedX, 15) << "nothing sets them back";

  car.triggerEnter(s.volume("Barrier"));  // after the reverse a contact counts again
  EXPECT_EQ(s.said("Contra la barrera"), 2);
  EXPECT_FLOAT_EQ(car.reverseDriving, 2.2f);
}

TEST(CarRespawn, StartsOnlyForContactsThatMeanTheCarIsStuck) {
  struct Case {
    const char* volume;
    bool offRoad;
    const char* scene;
    bool starts;
  };
  // Terrain counts only when the car is off the road, Enemy and Player tags count on it too, and
  // Circuit and Untagged do not count even off it. In the main menu no contact counts.
  const Case cases[] = {
      {"Terrain", false, "Race", false}, {"Terrain", true, "Race", true}, {"Other", false, "Race", true},
      {"Truck", false, "Race", true},    {"Road", true, "Race", false},   {"Wall", true, "Race", false},
      {"Other", false, "MainMenu", false}, {"Terrain", true, "MainMenu", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volume << (c.offRoad ? " off the road" : "") << " in " << c.scene);
    RecoveryScene s(c.scene);
    s.fx.runReal(1);  // past the first blink
    ASSERT_FALSE(s.car->awaitingRespawn);
    // Set directly rather than by a road exit, so the top speed and drag keep their values.
    s.car->circuitOut = c.offRoad;
    s.car->triggerStay(s.volume(c.volume));
    EXPECT_EQ(s.car->awaitingRespawn, c.starts);
    EXPECT_EQ(s.said("begin respawning..."), c.starts ? 1 : 0);
  }
}

TEST(CarRespawn, InTheMainMenuNothingEverStartsOneButTheFirstBlinkRuns) {
  RecoveryScene s("MainMenu");
  MeshRenderer* body = s.scene().find("Car")->findChild("Body")->getComponent<MeshRenderer>();
  s.fx.runReal(0.15);
  EXPECT_FALSE(body->isEnabled()) << "blinking";
  // Twelve seconds of constant contact, longer than both the four-second countdown and the
  // ten-second release.
  for (int i = 0; i < 12 * 60; ++i) {
    s.car->triggerStay(s.volume("Other"));
    s.fx.frames(1);
  }
  EXPECT_TRUE(body->isEnabled());
  EXPECT_EQ(s.said("begin respawning..."), 0);
}

TEST(CarRespawn, PutsAStoppedCarBackAtItsLastSaveAfterFourRealSeconds) {
  for (const bool saved : {false, true}) {
    SCOPED_TRACE(saved ? "after a save" : "before the first save: back at the start");
    RecoveryScene s;
    CarPropEngine& car = *s.car;
    s.engine().setTimeScale(2);  // the countdown runs in real time
    s.fx.runReal(1);
    const Vec3 spot = saved ? Vec3(-20, 0.5f, 40) : Vec3(0, 0.5f, 0);
    if (saved) {
      car.transform().setPositionAndRotation(spot, math::euler(0, -60, 0));
      car.currentNode = 1;
      car.SavePosition();
    }
    car.transform().setPositionAndRotation({30, 0.5f, 10}, math::euler(0, 90, 0));
    car.currentNode = saved ? 0 : 1;
    car.triggerStay(s.volume("Other"));
    const std::string line = saved ? "respawned! at (-20.00, 0.50, 40.00)" : "respawned! at (0.00, 0.50, 0.00)";
    s.fx.runReal(3.9);
    EXPECT_EQ(s.said(line), 0);
    s.fx.runReal(0.2);
    EXPECT_EQ(s.said(line), 1);
    EXPECT_LT(glm::distance(car.transform().position(), spot), 0.2f);
    EXPECT_NEAR(car.transform().up().y, 1, 1e-3f);
    // Facing the waypoint it heads for, whatever the saved rotation (none is kept).
    const Vec3 way = glm::normalize((saved ? Vec3(0, 0, 300) : Vec3(0, 0, 200)) - spot * Vec3(1, 0, 1));
    EXPECT_GT(glm::dot(car.transform().forward(), way), 0.999f);
    EXPECT_EQ(car.currentNode, saved ? 1 : 0);
    EXPECT_EQ(car.respawnTimer, 4);
    EXPECT_TRUE(car.awaitingRespawn) << "until its blink ends";
    car.triggerStay(s.volume("Other"));
    EXPECT_EQ(s.said("begin respawning..."), 1) << "no contact starts one during the blink";
    s.fx.runReal(1);
    EXPECT_FALSE(car.awaitingRespawn);
  }
}

// Long after the ten-second release, which nothing repeats: a countdown that finds the car moving
// leaves it where it is, and the contact still going on starts the next one, until one finds it
// stopped.
TEST(CarRespawn, ACarStillMovingWhenTheCountdownEndsStaysAndTheNextStuckContactStartsAnother) {
  RecoveryScene s;
  CarPropEngine& car = *s.car;
  s.fx.runReal(10.5);
  const Vec3 moved(30, 0.5f, 10);
  car.transform().setPosition(moved);
  auto touchFor = [&](double seconds, float speed) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      car.currentSpeed = speed;  // nothing measures it with the controls off
      car.triggerStay(s.volume("Other"));
      s.fx.frames(1);
    }
  };
  touchFor(8.5, 10);
  EXPECT_EQ(s.said("begin respawning..."), 3) << "one every four seconds of contact";
  EXPECT_EQ(s.said("respawned! at (0.00, 0.50, 0.00)"), 0);
  EXPECT_LT(glm::distance(car.transform().position(), moved), 0.5f) << "not moved while moving";
  EXPECT_TRUE(car.awaitingRespawn) << "the third is counting";
  touchFor(4, 0);
  EXPECT_EQ(s.said("respawned! at (0.00, 0.50, 0.00)"), 1) << "stopped when the third ran out";
  EXPECT_EQ(s.said("begin respawning..."), 3);
}

TEST(CarBlink, TheBodyPassesThroughOtherBodiesWhileItBlinks) {
  for (const bool blinking : {true, false}) {
    SCOPED_TRACE(blinking ? "during the first blink" : "after it");
    RecoveryScene s;
    if (!blinking) s.fx.runReal(1);
    CarPropEngine& car = *s.car;
    auto* wall = &s.scene().createObject("Block");
    wall->transform().setPosition(car.transform().position() + Vec3(0, 0.5f, 4));
    wall->addComponent<BoxCollider>().size = {6, 3, 0.5f};
    RigidBody& body = *car.getComponent<RigidBody>();
    if (blinking) {
      // With its colliders off nothing would hold the body up, so gravity has to be off as well.
      // The wheels stay enabled and are not among the Collider components found here.
      EXPECT_FALSE(body.useGravity);
      for (Collider* c : car.object().getComponentsInChildren<Collider>()) EXPECT_FALSE(c->isEnabled());
      EXPECT_TRUE(car.wheelFL->isEnabled());
    }
    body.setVelocity({0, 0, 15});
    s.fx.runReal(0.4);
    // At 15 units a second the car covers about 6 in 0.4 s, which takes it beyond z 5 unless the
    // block at z 4 stops it.
    EXPECT_EQ(car.transform().position().z > 5, blinking) << "z " << car.transform().position().z;
    // Runs past the end of the blink, after which gravity and colliders must be back in both
    // cases.
    s.fx.runReal(1);
    EXPECT_TRUE(body.useGravity);
    for (Collider* c : car.object().getComponentsInChildren<Collider>()) EXPECT_TRUE(c->isEnabled());
  }
}

}  // namespace wr::test
