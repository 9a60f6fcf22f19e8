// Traffic and the player's vehicle on one road: a car's rays see the vehicle as any obstacle
// (how it steers for one is the sensors' own test), touching it starts the car's respawn, the player feels a hard hit; a car
// holds at a give-way line while the crossing is busy, is put back on its road when it strays
// into the yard, and the cars of one loop get top speeds of their own from the seeded generator.
#include <cmath>
#include <string>
#include <vector>

#include "cameras/camera_shake.h"
#include "platform/effects/impact_effects.h"
#include "platform/effects/particle_system.h"
#include "platform/physics/rigid_body.h"
#include "traffic/give_way_zone.h"
#include "traffic/traffic_fixture.h"

namespace wr::test {
namespace {

std::string playerObject(const Vec3& at, float headingDegrees = 0) {
  return R"({"prefab": "prefabs/player_pickup.json", "name": "Player", "position": )" + vec(at) +
         R"(, "rotation": [0, )" + std::to_string(headingDegrees) + ", 0]}";
}

std::string shakeCamera() {
  return R"({"name": "Camera", "position": [0, 6, -17], "components": [{"type": "CameraShake"}]})";
}

// A trigger box on the rays' hidden layer carrying `component` (JSON text).
std::string volumeObject(const std::string& name, const Vec3& at, const Vec3& size, const std::string& component) {
  return R"({"name": ")" + name + R"(", "layer": )" + std::to_string(kRayIgnoredLayer) + R"(, "position": )" + vec(at) +
         R"(, "components": [{"type": "BoxCollider", "isTrigger": true, "size": )" + vec(size) + "}, " + component + "]}";
}

struct RoadScene : TrafficFixture {
  std::vector<std::string> log;
  RoadScene() {
    engine().log().addSink([this](const LogLine& l) { log.push_back(l.text); });
  }
  bool said(const std::string& prefix) const {
    for (const std::string& l : log)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
  RigidBody& player() { return *scene().find("Player")->getComponent<RigidBody>(); }
  Vec3 at(const std::string& name) { return scene().find(name)->transform().position(); }
};

// A straight road north, far waypoints; the car sets off from z = 0 at 60 (about 16 m/s).
std::vector<std::string> straightRoad() {
  return {groundObject(), pathObject("Path", {{0, 0, 150}, {0, 0, 300}, {0, 0, 450}}),
          carObject("Car", {0, 0.5f, 0}, 0, "Path")};
}

}  // namespace

// A car coming up behind the vehicle standing in its lane brakes in time and comes to rest a
// gap short of it, without touching it (touching it starts a respawn: the cases below).
TEST(TrafficMeetsPlayer, ACarBrakesForThePlayerInItsLaneAndStopsShortOfIt) {
  RoadScene s;
  std::vector<std::string> objects = straightRoad();
  objects.push_back(playerObject({0, 1, 60}));
  s.load("Race", objects);
  CarPropEngine& car = s.car("Car");
  bool brakedNear = false, rested = false;
  float fastest = 0;
  for (int i = 0; i < 60 * 15 && !rested; ++i) {
    s.fx.frames(1);
    fastest = std::max(fastest, car.currentSpeed);
    const float gap = glm::distance(s.at("Car"), s.at("Player"));
    if (car.isBraking && gap < 12) brakedNear = true;
    rested = car.heldInQueue && car.currentSpeed < 1;
  }
  EXPECT_GT(fastest, 40) << "the car came at speed";
  EXPECT_TRUE(brakedNear) << "it braked for the player's vehicle";
  EXPECT_TRUE(rested) << "it came to rest behind it";
  EXPECT_FALSE(s.said("begin respawning")) << "no contact on the way";
}

TEST(TrafficMeetsPlayer, ThePlayerFeelsRammingACarThatIsThenPutBackOnItsRoad) {
  RoadScene s;
  std::vector<std::string> objects = {groundObject(), pathObject("Path", {{0, 0, 150}, {0, 0, 300}}),
                                      carObject("Car", {0, 0.5f, 30}, 90, "Path", R"("controlsEnabled": false)"),
                                      playerObject({0, 1, 0}), shakeCamera()};
  s.load("Race", objects);
  s.fx.runReal(1.5);                               // past the car's first blink
  s.car("Car").currentPosition = {-20, 0.5f, 30};  // its last saved spot, off the player's way
  auto* impact = s.scene().find("Player")->getComponent<ImpactEffects>();
  auto* shake = s.scene().find("Camera")->getComponent<CameraShake>();
  ASSERT_NE(impact, nullptr);
  s.player().setVelocity({0, 0, 15});
  bool shook = false;
  for (int i = 0; i < 200; ++i) {
    s.fx.frames(1);
    shook = shook || shake->shaking();
  }
  EXPECT_GE(impact->hits(), 1) << "no knock";
  EXPECT_TRUE(shook) << "no shake";
  EXPECT_TRUE(s.said("begin respawning"));
  EXPECT_GT(s.scene().find("Player")->transform().up().y, 0.9f) << "the player's vehicle stays on its wheels";
  s.fx.runReal(4.5);
  EXPECT_TRUE(s.said("respawned! at "));
  EXPECT_LT(glm::distance(s.at("Car"), Vec3(-20, 0.5f, 30)), 1.0f) << "the way is clear again";
}

TEST(TrafficMeetsPlayer, ThePlayerStandingStillFeelsACarRunningIntoItFromBehindOrFromTheSide) {
  struct Case {
    const char* what;
    Vec3 carAt;
    float heading;  // the car runs along it at 10 m/s
  };
  const Case cases[] = {{"from behind", {0, 0.5f, -8}, 0}, {"from the side", {-8, 0.5f, 0}, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoadScene s;
    s.load("Race", {groundObject(), pathObject("Path", {{0, 0, 150}, {0, 0, 300}}),
                    carObject("Car", c.carAt, c.heading, "Path", R"("controlsEnabled": false)"),
                    playerObject({0, 1, 0}), shakeCamera()});
    s.fx.runReal(1.5);  // the car's first blink over, the player's vehicle settled on its wheels
    auto* impact = s.scene().find("Player")->getComponent<ImpactEffects>();
    auto* shake = s.scene().find("Camera")->getComponent<CameraShake>();
    const Vec3 along = math::euler(0, c.heading, 0) * Vec3(0, 0, 1);
    s.scene().find("Car")->getComponent<RigidBody>()->setVelocity(along * 10.0f);
    bool shook = false, sparked = false;
    for (int i = 0; i < 90; ++i) {
      s.fx.frames(1);
      shook = shook || shake->shaking();
      sparked = sparked || !impact->sparks->particles().empty();
    }
    EXPECT_GE(impact->hits(), 1) << "no knock";
    EXPECT_TRUE(shook) << "no shake";
    EXPECT_TRUE(sparked) << "no sparks at 10 m/s";
  }
}

// Long after the start (the ten-second release behind it), the player's vehicle knocks into the
// side of a car that drives on; its countdown runs out while it is moving. A car that then stands
// against the vehicle across its road is put back within a few seconds; one that has the road to
// itself drives on.
TEST(TrafficMeetsPlayer, ACarThatClipsThePlayerIsPutBackOnceItStandsAgainstItButNotWhileItDrivesOn) {
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "then the vehicle stands across its road" : "then the road is clear");
    RoadScene s;
    // A street 6 m wide from z = 140 on: the vehicle across it leaves no way round.
    auto barrier = [](const char* name, float x) {
      return R"({"name": ")" + std::string(name) + R"(", "tag": "CircuitBarrier", "position": )" + vec({x, 0.5f, 310}) +
             R"(, "components": [{"type": "BoxCollider", "size": [0.4, 1, 340]}]})";
    };
    s.load("Race", {groundObject(), pathObject("Path", {{0, 0, 150}, {0, 0, 300}, {0, 0, 450}, {0, 0, 600}}),
                    barrier("Left", -3.2f), barrier("Right", 3.2f),
                    carObject("Car", {0, 0.5f, 0}, 0, "Path", R"("controlsEnabled": false)"),
                    playerObject({-6, 1, 48}, 90)});
    CarPropEngine& car = s.car("Car");
    RigidBody& player = s.player();
    s.fx.runReal(10.5);  // past the release
    car.controlsEnabled = true;
    // The vehicle comes in from the left at 8 m/s and meets the car's side as it passes.
    bool touched = false;
    for (int i = 0; i < 60 * 6 && !touched; ++i) {
      const Vec3 c = s.at("Car"), p = s.at("Player");
      if (c.z > 36) player.setVelocity(glm::normalize(Vec3(c.x, p.y, c.z + 3) - p) * 8.0f);
      s.fx.frames(1);
      touched = s.said("begin respawning");
    }
    ASSERT_TRUE(touched);
    // The vehicle pulls off the road and waits; the car's countdown runs out with the car on the move.
    player.object().transform().setPositionAndRotation({-30, 1, s.at("Car").z}, math::euler(0, 0, 0));
    player.setVelocity({});
    s.fx.runReal(5);
    ASSERT_FALSE(s.said("respawned! at "));
    EXPECT_GT(car.currentSpeed, 10) << "the car drives on";
    if (blocked) {
      player.object().transform().setPositionAndRotation({0, 1, s.at("Car").z + 40}, math::euler(0, 90, 0));
      player.setVelocity({});
    }
    double standing = 0;  // real seconds the car has stood within reach of the vehicle
    for (int i = 0; i < 60 * 15 && !s.said("respawned! at "); ++i) {
      s.fx.frames(1);
      if (std::abs(car.currentSpeed) < 10 && glm::distance(s.at("Car"), s.at("Player")) < 5) standing += 1.0 / 60;
    }
    EXPECT_EQ(s.said("respawned! at "), blocked);
    if (blocked) {
      EXPECT_LT(standing, 6.0) << "the car stood against the vehicle for too long";
    } else {
      EXPECT_GT(s.at("Car").z, 300) << "the car drove on";
    }
  }
}

TEST(GiveWay, TheCrossingIsBusyOnlyWhileSomethingMovesThroughItThatDoesNotItselfWait) {
  // The line on the road north stops cars short of a crossing 10 m ahead, at (0, 0, 60).
  struct Case {
    const char* what;
    Vec3 playerAt, playerVelocity;
    bool otherWaits;  // a second car crosses east, itself standing at a line of its own
    Vec3 otherVelocity;
    bool busy;
    bool busyForOther;  // asked by the second car: a car never waits for itself
  };
  const Case cases[] = {
      {"empty", {40, 1, 0}, {0, 0, 0}, false, {0, 0, 0}, false, false},
      {"the player drives through", {-5, 1, 60}, {8, 0, 0}, false, {0, 0, 0}, true, true},
      {"the player stands beside it, letting the car by", {6, 1, 60}, {0, 0, 0}, false, {0, 0, 0}, false, false},
      {"the player drives by further off", {-20, 1, 60}, {8, 0, 0}, false, {0, 0, 0}, false, false},
      // Queued behind the car, the player can only follow it through: holding for it locked both.
      {"the player follows the car up to the line", {0, 1, 49}, {0, 0, 3}, false, {0, 0, 0}, false, true},
      {"the player comes up the next lane", {4, 1, 49}, {0, 0, 3}, false, {0, 0, 0}, true, true},
      {"a car drives through", {40, 1, 0}, {0, 0, 0}, false, {12, 0, 0}, true, false},
      {"a car waiting at its own line", {40, 1, 0}, {0, 0, 0}, true, {2, 0, 0}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoadScene s;
    s.load("Race", {groundObject(), pathObject("Path", {{0, 0, 150}, {0, 0, 300}}),
                    pathObject("Cross", {{150, 0, 60}, {300, 0, 60}}),
                    carObject("Car", {0, 0.5f, 50}, 0, "Path", R"("controlsEnabled": false)"),
                    carObject("Other", {-6, 0.5f, 60}, 90, "Cross", R"("controlsEnabled": false)"),
                    volumeObject("Line", {0, 0.5f, 50}, {4, 2, 4}, R"({"type": "GiveWayZone", "crossingOffset": [0, 0, 10]})"),
                    playerObject(c.playerAt)});
    s.fx.frames(1);
    auto* line = s.scene().find("Line")->getComponent<GiveWayZone>();
    CarPropEngine& car = s.car("Car");
    CarPropEngine& other = s.car("Other");
    s.player().setVelocity(c.playerVelocity);
    other.getComponent<RigidBody>()->setVelocity(c.otherVelocity);
    other.givingWayAt = c.otherWaits ? line : nullptr;
    EXPECT_EQ(line->crossingBusy(car), c.busy);
    EXPECT_EQ(line->crossingBusy(other), c.busyForOther);
  }
}

TEST(GiveWay, ACarHoldsAtTheLineWhileThePlayerCrossesAndDrivesOnOnceItIsClear) {
  RoadScene s;
  s.load("Race", {groundObject(), pathObject("Path", {{0, 0, 150}, {0, 0, 300}, {0, 0, 450}}),
                  carObject("Car", {0, 0.5f, 0}, 0, "Path"),
                  volumeObject("Line", {0, 0.5f, 33}, {6, 2, 26}, R"({"type": "GiveWayZone", "crossingOffset": [0, 0, 23]})"),
                  playerObject({-25, 1, 56}, 90)});
  CarPropEngine& car = s.car("Car");
  // The player drives east through the crossing at 6 m/s, and is in it when the car reaches the line.
  auto drivePlayer = [&] { s.player().setVelocity({6, 0, 0}); };
  double heldFor = 0;
  float nearestToCrossing = 1e9f;
  for (int i = 0; i < 60 * 25; ++i) {
    drivePlayer();
    s.fx.frames(1);
    const Vec3 p = s.at("Car"), q = s.at("Player");
    if (car.givingWayAt && car.isBraking) heldFor += 1.0 / 60;
    // While the player is in the crossing, the car stays short of it.
    if (std::abs(q.x) < 6) nearestToCrossing = std::min(nearestToCrossing, 56 - p.z);
  }
  EXPECT_GT(heldFor, 1.0) << "the car never held at the line";
  EXPECT_GT(nearestToCrossing, 4) << "the car drove into the crossing in front of the player";
  EXPECT_GT(s.at("Car").z, 100) << "the car drove on once the crossing was clear";
  EXPECT_EQ(car.givingWayAt, nullptr);
  EXPECT_FALSE(s.said("begin respawning"));
}

TEST(TrafficKeepOut, ACarThatStraysIntoTheYardIsPutBackOnItsRoadAtOnce) {
  RoadScene s;
  s.load("Race", {groundObject(), pathObject("Path", {{0, 0, 150}, {0, 0, 300}}),
                  carObject("Car", {0, 0.5f, 0}, 0, "Path"),
                  volumeObject("Yard", {0, 0.5f, 80}, {30, 3, 40}, R"({"type": "TrafficKeepOut"})")});
  float deepest = -1e9f;
  for (int i = 0; i < 60 * 12; ++i) {
    s.fx.frames(1);
    deepest = std::max(deepest, s.at("Car").z - 60);  // how far past the yard's near edge the car's middle went
  }
  EXPECT_TRUE(s.said("respawned! at "));
  EXPECT_LT(deepest, 2.0f) << "the car drove into the yard";
}

TEST(TrafficKeepOut, TheMenuTownHasNoYardToKeepOutOf) {
  RoadScene s;
  s.load("MainMenu", {groundObject(), pathObject("Path", {{0, 0, 150}, {0, 0, 300}}),
                      carObject("Car", {0, 0.5f, 0}, 0, "Path"),
                      volumeObject("Yard", {0, 0.5f, 40}, {30, 3, 20}, R"({"type": "TrafficKeepOut"})")});
  s.fx.runReal(9);
  EXPECT_FALSE(s.said("respawned! at "));
  EXPECT_GT(s.at("Car").z, 60);
}

TEST(TrafficSpeeds, EachCarOfALoopDrawsItsOwnTopSpeedFromTheSeedAboveTheScenesValue) {
  auto topSpeeds = [](std::uint64_t seed, float difficulty) {
    RoadScene s;
    s.engine().random().seed(seed);
    s.fx.prefs().setFloat("DifficultyIncrease", difficulty);
    std::vector<std::string> objects = {groundObject(), pathObject("Path", {{0, 0, 150}, {0, 0, 300}})};
    for (int i = 0; i < 6; ++i)
      objects.push_back(carObject("Car" + std::to_string(i), {0, 0.5f, 20.0f * i}, 0, "Path", R"("topSpeedSpread": 0.2)"));
    s.load("Race", objects);
    s.fx.frames(1);
    std::vector<float> speeds;
    for (int i = 0; i < 6; ++i) speeds.push_back(s.car("Car" + std::to_string(i)).originalMaxSpeed);
    return speeds;
  };
  const std::vector<float> a = topSpeeds(7, 0), again = topSpeeds(7, 0), other = topSpeeds(8, 0), harder = topSpeeds(7, 15);
  EXPECT_EQ(a, again) << "the same seed, the same speeds";
  EXPECT_NE(a, other);
  const auto [slowest, fastest] = std::minmax_element(a.begin(), a.end());
  EXPECT_GE(*slowest, 60);
  EXPECT_LE(*fastest, 72);
  EXPECT_GT(*fastest - *slowest, 2) << "the cars of one loop drive at one pace";
  // The difficulty is added to the scene's value before the car's own share.
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(harder[i] / a[i], 75.0f / 60, 1e-4f);
}

}  // namespace wr::test
