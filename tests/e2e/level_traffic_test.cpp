// The traffic of every level on the real race scene: five minutes of race clock with the
// player parked at the start, watching every car. Each must go round its whole loop, stay on
// its wheels above the ground, and recover from barriers and crashes by the respawn rules.
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game_components.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "race/race_controller.h"
#include "support/engine_fixture.h"
#include "traffic/car_prop_engine.h"

namespace wr {
namespace {

constexpr int kRace = 4;
constexpr double kRaceSeconds = 300;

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
};

LevelRun runLevel(int level) {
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
    fx.frames(1, dt);
    for (std::size_t i = 0; i < engines.size(); ++i) {
      CarPropEngine& e = *engines[i];
      CarLog& c = run.cars[i];
      const Vec3 p = e.object().transform().position();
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
  fx.engine().log().removeSink(sink);
  return run;
}

class LevelTraffic : public ::testing::TestWithParam<int> {};

TEST_P(LevelTraffic, EveryCarGoesRoundItsLoopAndStaysOnItsWheels) {
  const int level = GetParam();
  const LevelRun run = runLevel(level);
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
    std::printf("level %d %-22s laps %5.2f reverses %2d respawns %2d\n", level, c.name.c_str(),
                static_cast<double>(c.advances) / c.nodes, c.reverses, c.respawns);
  }
  const double carMinutes = run.minutes * run.cars.size();
  std::printf("level %d: %zu cars, %.2f reverses and %.2f respawns per car-minute (%d respawn lines)\n", level,
              run.cars.size(), reverses / carMinutes, respawns / carMinutes, run.respawnLines);
  // A respawn at a spot the car has hardly left is no jump, so jumps can only be fewer.
  EXPECT_LE(respawns, run.respawnLines) << "every jump is a logged respawn";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelTraffic, ::testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace wr
