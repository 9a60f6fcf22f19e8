// Traffic in a queue: a car keeps its gap behind the vehicle ahead at any speed down to rest and
// never creeps into it; behind a vehicle that stands for no reason it loses patience; and a
// respawn puts a car back only where no other vehicle stands.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "traffic/traffic_fixture.h"

namespace wr::test {
namespace {

std::string playerObject(const Vec3& at) {
  return R"({"prefab": "prefabs/player_pickup.json", "name": "Player", "position": )" + vec(at) + "}";
}

struct QueueScene : TrafficFixture {
  std::vector<std::string> log;
  QueueScene() {
    engine().log().addSink([this](const LogLine& l) { log.push_back(l.text); });
  }
  bool said(const std::string& prefix) const {
    for (const std::string& l : log)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // Metres from the follower's sensor point to the first solid thing ahead of it (its nose is
  // about 0.3 ahead of that point).
  float gapAhead(const CarPropEngine& car) {
    const Transform& t = car.transform();
    const Vec3 from = t.position() + t.forward() * car.frontSensorPosition.z + t.up() * car.frontSensorPosition.y;
    RaycastHit hit;
    if (!PhysicsWorld::of(scene()).raycast(from, t.forward(), hit, 100, ~0u, QueryTriggers::Ignore)) return 100;
    return hit.distance;
  }
};

// A straight road north with far waypoints.
std::vector<std::string> road() { return {groundObject(), pathObject("Path", {{0, 0, 200}, {0, 0, 400}})}; }

}  // namespace

TEST(CarQueue, KeepsItsGapBehindTheVehicleAheadAtEverySpeedDownToRest) {
  struct Case {
    const char* what;
    std::string leader;   // the scene object ahead
    float followerTop;    // the follower's top speed
    float startBehind;    // metres between the two middles at the start
    bool leaderMoves;
  };
  const std::string parked = R"("controlsEnabled": false)";
  const Case cases[] = {
      {"a stopped car, coming at 60", carObject("Ahead", {0, 0.5f, 60}, 0, "Path", parked), 60, 60, false},
      {"a stopped car, coming at 20", carObject("Ahead", {0, 0.5f, 60}, 0, "Path", parked), 20, 60, false},
      {"a stopped car, setting off 7 m behind it", carObject("Ahead", {0, 0.5f, 60}, 0, "Path", parked), 60, 7, false},
      {"a slow car ahead, followed for long", carObject("Ahead", {0, 0.5f, 60}, 0, "Path", R"("maxSpeed": 15)"), 60, 60,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QueueScene s;
    std::vector<std::string> objects = road();
    objects.push_back(c.leader);
    objects.push_back(carObject("Car", {0, 0.5f, 60 - c.startBehind}, 0, "Path",
                                "\"maxSpeed\": " + std::to_string(c.followerTop) + R"(, "queuePatience": 1000)"));
    s.load("Race", objects);
    CarPropEngine& car = s.car("Car");
    float fastest = 0, closest = 100;
    for (int i = 0; i < 60 * 20; ++i) {
      s.fx.frames(1);
      fastest = std::max(fastest, car.currentSpeed);
      if (i > 60) closest = std::min(closest, s.gapAhead(car));
    }
    if (c.startBehind > 20) {
      EXPECT_GT(fastest, 0.8f * c.followerTop) << "it came at speed";
    }
    EXPECT_FALSE(s.said("begin respawning")) << "no contact";
    EXPECT_GT(closest, car.queueGap - 0.8f);
    if (!c.leaderMoves) {
      EXPECT_LT(s.gapAhead(car), car.queueGap + 0.8f) << "queued up close";
      EXPECT_LT(car.currentSpeed, 1) << "at rest";
      EXPECT_TRUE(car.isBraking) << "held on its brakes";
    }
  }
}

// Held behind a vehicle that stands, a car waits while the vehicle waits for the traffic (at a
// give-way line, or queued behind one that does) and loses patience otherwise.
TEST(CarQueue, WaitsBehindTrafficThatWaitsAndDrivesOnPastAVehicleThatStandsForNoReason) {
  struct Case {
    const char* what;
    bool frontHeldAtLine;  // the first car of the queue waits at a give-way line
    bool viaMiddle;        // the follower stands behind a second car queued behind the first
    bool drivesOn;
    bool frontIsPlayer = false;  // the player's vehicle stands there instead
    float patience = 6;          // real seconds the follower waits before driving on
  };
  const Case cases[] = {
      {"behind a car standing for nothing", false, false, true},
      {"behind a car held at a give-way line", true, false, false},
      {"second behind a car held at a give-way line", true, true, false},
      {"second behind a car standing for nothing", false, true, true},
      {"behind the player's vehicle standing: it may be waiting for the car", false, false, true, true, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QueueScene s;
    std::vector<std::string> objects = road();
    objects.push_back(c.frontIsPlayer ? playerObject({0, 1, 80})
                                      : carObject("Front", {0, 0.5f, 80}, 0, "Path", R"("controlsEnabled": false)"));
    if (c.viaMiddle) objects.push_back(carObject("Middle", {0, 0.5f, 72}, 0, "Path", R"("queuePatience": 1000)"));
    objects.push_back(carObject("Car", {0, 0.5f, c.viaMiddle ? 60.0f : 68.0f}, 0, "Path"));
    s.load("Race", objects);
    if (!c.frontIsPlayer) s.car("Front").heldAtLine = c.frontHeldAtLine;  // its controls are off: nothing clears it
    CarPropEngine& car = s.car("Car");
    double restedAt = -1, drovePastAt = -1;
    for (int i = 0; i < 60 * 20 && drovePastAt < 0; ++i) {
      s.fx.frames(1);
      if (restedAt < 0 && car.heldInQueue && car.currentSpeed < 1) restedAt = s.engine().time().realTime;
      if (car.queueIgnoredFor > 0) drovePastAt = s.engine().time().realTime;
    }
    ASSERT_GT(restedAt, 0) << "it came to rest in the queue";
    EXPECT_EQ(drovePastAt > 0, c.drivesOn);
    if (c.drivesOn) {
      EXPECT_GT(drovePastAt - restedAt, c.patience - 0.5) << "not before its patience ran out";
      EXPECT_LT(drovePastAt - restedAt, c.patience + 1) << "soon after";
    }
  }
}

// The car's saved spot is (0, 0.5, 40) heading for waypoint 0 at z = 200; waypoint 1 is at
// z = 400. Other vehicles stand where each case puts them when its countdown ends.
TEST(CarRespawn, PutsTheCarBackOnlyWhereNoOtherVehicleStands) {
  struct Case {
    const char* what;
    Vec3 other;        // the other traffic car
    Vec3 player;       // the player's vehicle
    Vec3 third;        // a third vehicle, a traffic car
    Vec3 stuckAt;      // where the car stands when its countdown ends
    Vec3 expected;     // where it is put back (x, z)
    int node;          // the waypoint it then heads for
    bool waits;        // nowhere is clear at first: it is put back only once the way clears
  };
  const Vec3 away{300, 0.5f, -300};
  const Vec3 playerAway{0, 1, -300};
  const Case cases[] = {
      {"its saved spot is clear", away, playerAway, away, {30, 0.5f, 10}, {0, 0, 40}, 0, false},
      {"a car stands on its saved spot", {1, 0.5f, 42}, playerAway, away, {30, 0.5f, 10}, {0, 0, 200}, 1, false},
      {"the player stands on its saved spot", away, {0, 1, 44}, away, {30, 0.5f, 10}, {0, 0, 200}, 1, false},
      {"it is stuck at its saved spot against a car", {0, 0.5f, 45}, playerAway, away, {0, 0.5f, 40}, {0, 0, 200}, 1,
       false},
      {"a car on the spot, the player at the next waypoint", {0, 0.5f, 40}, {0, 1, 200}, away, {30, 0.5f, 10},
       {0, 0, 400}, 0, false},
      {"every spot taken until the car on its saved spot moves off", {0, 0.5f, 40}, {0, 1, 200}, {0, 0.5f, 400},
       {30, 0.5f, 10}, {0, 0, 40}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QueueScene s;
    std::vector<std::string> objects = road();
    objects.push_back(carObject("Car", {0, 0.5f, 0}, 0, "Path", R"("controlsEnabled": false)"));
    objects.push_back(carObject("Other", away, 0, "Path", R"("controlsEnabled": false)"));
    objects.push_back(carObject("Third", away + Vec3(0, 0, 20), 0, "Path", R"("controlsEnabled": false)"));
    objects.push_back(playerObject({0, 1, -300}));
    s.load("Race", objects);
    CarPropEngine& car = s.car("Car");
    s.fx.runReal(1);
    car.transform().setPosition({0, 0.5f, 40});
    car.currentNode = 0;
    car.SavePosition();
    car.transform().setPosition(c.stuckAt);
    s.scene().find("Other")->getComponent<RigidBody>()->transform().setPosition(c.other);
    s.scene().find("Third")->getComponent<RigidBody>()->transform().setPosition(c.third);
    s.scene().find("Player")->getComponent<RigidBody>()->transform().setPosition(c.player);
    car.triggerStay(*s.scene().findByPath("Other/Shell")->getComponent<Collider>());
    s.fx.runReal(4.2);
    if (c.waits) {
      EXPECT_FALSE(s.said("respawned! at ")) << "nowhere was clear";
      EXPECT_TRUE(car.respawnWaiting);
      s.scene().find("Other")->getComponent<RigidBody>()->transform().setPosition(away);
      s.fx.runReal(0.1);
    }
    ASSERT_TRUE(s.said("respawned! at "));
    const Vec3 p = car.transform().position();
    EXPECT_NEAR(p.x, c.expected.x, 0.3f);
    EXPECT_NEAR(p.z, c.expected.z, 0.3f);
    EXPECT_EQ(car.currentNode, c.node);
    const Vec3 toNode = car.nodes[car.currentNode]->position() - p;
    if (glm::length(toNode * Vec3(1, 0, 1)) > 1) {
      EXPECT_GT(glm::dot(car.transform().forward(), glm::normalize(toNode * Vec3(1, 0, 1))), 0.99f) << "facing its way";
    }
  }
}

}  // namespace wr::test
