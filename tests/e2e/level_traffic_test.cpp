// The traffic of every level on the real race scene: five minutes of race clock watching every
// car, once with the player parked at the start and once with the player driving round the
// level's ring among the traffic the whole time. Each car must go round its whole loop, stay on
// its wheels above the ground, and recover from barriers and crashes by the respawn rules, and
// respawns stay rare: at most one per car-minute on every level.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "autopilot/traffic_gap.h"
#include "game/game_components.h"
#include "platform/input.h"
#include "platform/physics/rigid_body.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "race/race_controller.h"
#include "support/engine_fixture.h"
#include "traffic/car_prop_engine.h"

namespace wr {
namespace {

constexpr int kRace = 4;
constexpr double kRaceSeconds = 300;
// At most this many respawns per car-minute on any level. The traffic's own rules put a car back
// when it is stuck, which in a town's traffic happens now and then; a level whose cars crash
// into each other in every queue (2.1 a car-minute on the river level before queues kept their
// gaps) would fail it.
constexpr double kMostRespawnsPerCarMinute = 1.0;

// Drives the player's vehicle round the level's ring in the lane of the loop whose cars are named
// "RingAhead", through its junctions, as a player keeping to the traffic would: at a town pace,
// slower in the turns, behind a car in its way at that car's speed (the autopilot's own gap), and
// backing off when it has stood pressing on for a while.
class RingDriver {
 public:
  RingDriver(Engine& engine, Scene& scene, RaceController& race) : engine_(engine) {
    car_ = race.playerCar();
    body_ = car_ ? car_->getComponent<RigidBody>() : nullptr;
    for (CarPropEngine* e : scene.findComponents<CarPropEngine>()) {
      traffic_.push_back(e);
      if (nodes_.empty() && e->object().name().rfind("RingAhead", 0) == 0)
        for (Transform* n : e->nodes) nodes_.push_back(n->position());
    }
    // Join the ring at its waypoint nearest the start.
    float nearest = 1e9f;
    for (std::size_t i = 0; i < nodes_.size(); ++i)
      if (car_ && glm::distance(nodes_[i], car_->transform().position()) < nearest) {
        nearest = glm::distance(nodes_[i], car_->transform().position());
        next_ = static_cast<int>(i);
      }
  }
  bool ready() const { return body_ && !nodes_.empty(); }
  int waypointsPassed() const { return passed_; }
  int ringWaypoints() const { return static_cast<int>(nodes_.size()); }

  void beforeFrame(double dt) {
    const Transform& t = car_->transform();
    const Vec3 p = t.position();
    if (glm::distance(p * Vec3(1, 0, 1), nodes_[next_] * Vec3(1, 0, 1)) < 8) {
      next_ = (next_ + 1) % static_cast<int>(nodes_.size());
      ++passed_;
    }
    const Vec3 local = t.inverseTransformPoint(nodes_[next_]);
    const float angle = std::atan2(local.x, local.z) * math::kRadToDeg;
    Vec3 forward = t.forward();
    forward.y = 0;
    forward = glm::normalize(forward);
    const float speed = glm::dot(body_->velocity(), forward);
    seen_.clear();
    for (const CarPropEngine* e : traffic_)
      if (const auto* b = e->getComponent<RigidBody>())
        seen_.push_back({b->transform().position(), b->velocity(), e->givingWayAt != nullptr});
    float wanted = std::abs(angle) > 25 ? 5.0f : 9.0f;
    wanted = std::min(wanted, TrafficGap::of(p, forward, speed, seen_).speed);
    float steer = std::clamp(angle / 25.0f, -1.0f, 1.0f), pedal = 0, handbrake = 0;
    if (reverseFor_ > 0) {
      reverseFor_ -= dt;
      steer = -steer;
      pedal = -1;
    } else if (wanted < 0.5f && std::abs(speed) < 0.5f) {
      handbrake = 1;
    } else if (speed < wanted - 0.5f) {
      pedal = 1;
    } else if (speed > wanted + 1) {
      pedal = speed > 1 ? -1.0f : 0.0f;
    }
    stuckFor_ = pedal > 0 && std::abs(speed) < 0.3f ? stuckFor_ + dt : 0;
    if (stuckFor_ > 3) {
      reverseFor_ = 1.5;
      stuckFor_ = 0;
    }
    engine_.input().setAxis("Horizontal", steer);
    engine_.input().setAxis("Vertical", pedal);
    engine_.input().setAxis("Jump", handbrake);
  }

 private:
  Engine& engine_;
  SceneObject* car_ = nullptr;
  RigidBody* body_ = nullptr;
  std::vector<const CarPropEngine*> traffic_;
  std::vector<TrafficCarSeen> seen_;
  std::vector<Vec3> nodes_;
  int next_ = 0, passed_ = 0;
  double stuckFor_ = 0, reverseFor_ = 0;
};

// What one car did over the run.
struct CarLog {
  std::string name;
  int nodes = 0;
  std::set<int> visited;
  int advances = 0;  // waypoints passed in route order
  int reverses = 0;
  int respawns = 0;
  double upsideDown = 0, longestUpsideDown = 0;  // real seconds
  double lowest = 1e9;
  bool finite = true;
};

struct LevelRun {
  std::vector<CarLog> cars;
  double minutes = 0;
  int respawnLines = 0;
  double playerLaps = 0;     // rounds of the ring the driving player made
  int carsNearPlayer = 0;    // different traffic cars that came within 8 m of it
};

LevelRun runLevel(int level, bool playerDrives) {
  test::EngineFixture fx;
  registerGameComponents();
  LevelRun run;
  const int sink = fx.engine().log().addSink([&](const LogLine& line) {
    if (line.text.rfind("respawned! at ", 0) == 0) ++run.respawnLines;
  });
  std::string error;
  EXPECT_TRUE(fx.engine().loadBuildOrder(error)) << error;
  fx.prefs().setInt("LevelChosen", level);
  EXPECT_TRUE(fx.engine().loadSceneNow(kRace));
  Scene& scene = *fx.engine().activeScene();
  auto* race = scene.findComponent<RaceController>();
  // The race must not end at its time limit, or the time scale behind the end panel stops the
  // traffic with it.
  race->timeLimit = 1e9f;

  std::vector<CarPropEngine*> engines = scene.findComponents<CarPropEngine>();
  std::vector<Vec3> last;
  std::vector<int> lastNode;
  std::vector<bool> lastReverse;
  fx.frames(1);
  RingDriver driver(fx.engine(), scene, *race);
  if (playerDrives) {
    EXPECT_TRUE(driver.ready()) << "the player's vehicle and the ring";
  }
  std::set<std::size_t> nearPlayer;
  for (CarPropEngine* e : engines) {
    CarLog c;
    c.name = e->object().name();
    c.nodes = static_cast<int>(e->nodes.size());
    c.visited.insert(e->currentNode);
    run.cars.push_back(c);
    last.push_back(e->object().transform().position());
    lastNode.push_back(e->currentNode);
    lastReverse.push_back(e->isDrivingBackwards);
  }
  const double dt = 1.0 / 60;
  while (race->raceTime < kRaceSeconds) {
    if (playerDrives && driver.ready() && race->startClock) driver.beforeFrame(dt);
    fx.frames(1, dt);
    for (std::size_t i = 0; i < engines.size(); ++i) {
      CarPropEngine& e = *engines[i];
      CarLog& c = run.cars[i];
      const Vec3 p = e.object().transform().position();
      if (race->playerCar() && glm::distance(p * Vec3(1, 0, 1), race->playerCar()->transform().position() * Vec3(1, 0, 1)) < 8)
        nearPlayer.insert(i);
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        c.finite = false;
        continue;
      }
      c.lowest = std::min<double>(c.lowest, p.y);
      if (e.currentNode == (lastNode[i] + 1) % c.nodes) ++c.advances;
      c.visited.insert(e.currentNode);
      // A car moves well under a metre a frame: a longer jump is a respawn.
      if (glm::distance(p, last[i]) > 2.0f) ++c.respawns;
      if (e.isDrivingBackwards && !lastReverse[i]) ++c.reverses;
      if (e.object().transform().up().y < 0) {
        c.upsideDown += dt;
        c.longestUpsideDown = std::max(c.longestUpsideDown, c.upsideDown);
      } else {
        c.upsideDown = 0;
      }
      last[i] = p;
      lastNode[i] = e.currentNode;
      lastReverse[i] = e.isDrivingBackwards;
    }
  }
  run.minutes = race->raceTime / 60.0;
  run.playerLaps = driver.ringWaypoints() > 0 ? static_cast<double>(driver.waypointsPassed()) / driver.ringWaypoints() : 0;
  run.carsNearPlayer = static_cast<int>(nearPlayer.size());
  fx.engine().log().removeSink(sink);
  return run;
}

class LevelTraffic : public ::testing::TestWithParam<int> {
 protected:
  void check(const LevelRun& run, const char* how) {
    const int level = GetParam();
    ASSERT_GE(run.cars.size(), 6u);
    ASSERT_LE(run.cars.size(), 20u);
    int reverses = 0, respawns = 0;
    for (const CarLog& c : run.cars) {
      SCOPED_TRACE(c.name);
      EXPECT_TRUE(c.finite);
      EXPECT_EQ(static_cast<int>(c.visited.size()), c.nodes) << "waypoints reached";
      EXPECT_GE(c.advances, c.nodes) << "at least one lap";
      EXPECT_GT(c.lowest, -0.5) << "below the ground";
      EXPECT_LT(c.longestUpsideDown, 6.0) << "a car on its roof longer than a respawn takes";
      EXPECT_EQ(c.upsideDown, 0) << "ends on its roof";
      reverses += c.reverses;
      respawns += c.respawns;
      std::printf("level %d %s %-22s laps %5.2f reverses %2d respawns %2d\n", level, how, c.name.c_str(),
                  static_cast<double>(c.advances) / c.nodes, c.reverses, c.respawns);
    }
    const double carMinutes = run.minutes * run.cars.size();
    std::printf("level %d, %s: %zu cars, %.2f reverses and %.2f respawns per car-minute (%d respawn lines, %.2f per "
                "car-minute)\n", level, how, run.cars.size(), reverses / carMinutes, respawns / carMinutes,
                run.respawnLines, run.respawnLines / carMinutes);
    // A respawn at a spot the car has hardly left is no jump, so jumps can only be fewer.
    EXPECT_LE(respawns, run.respawnLines) << "every jump is a logged respawn";
    EXPECT_LE(run.respawnLines / carMinutes, kMostRespawnsPerCarMinute);
  }
};

TEST_P(LevelTraffic, EveryCarGoesRoundItsLoopAndStaysOnItsWheels) { check(runLevel(GetParam(), false), "player parked"); }

// The player shares the ring with the traffic for the whole five minutes: round and round with
// the cars of one loop, past the oncoming ones, through the junctions where the ring gives way.
TEST_P(LevelTraffic, EveryCarGoesRoundItsLoopWithThePlayerDrivingAmongThem) {
  const LevelRun run = runLevel(GetParam(), true);
  check(run, "player driving");
  std::printf("level %d, player driving: %.1f rounds of the ring, %d cars came within 8 m\n", GetParam(),
              run.playerLaps, run.carsNearPlayer);
  EXPECT_GE(run.playerLaps, 3) << "the player kept driving among the traffic";
  EXPECT_GE(run.carsNearPlayer, 5);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelTraffic, ::testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace wr
