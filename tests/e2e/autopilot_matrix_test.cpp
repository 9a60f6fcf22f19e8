// Every level is winnable by every vehicle: the autopilot plays each pair headless, in process,
// with the level's traffic, and must deliver the third load with a fifth of the time limit
// left, but not so much that a driver taking 1.8 times as long would win too. On the first two
// levels the novice (late, rough) wins too, on the first with a tenth of the limit left. A race
// stops as soon as it is decided.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_options.h"
#include "autopilot/autopilot.h"
#include "app/game_session.h"
#include "platform/ads/ad_backend.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene.h"
#include "race/mission_settings.h"
#include "race/race_controller.h"

namespace wr::test {
namespace {

struct Outcome {
  bool decided = false;
  bool won = false;
  float limit = 0;
  float left = 0;
};

Outcome playRace(const std::filesystem::path& dir, int level, int vehicle, AutopilotSettings::Skill skill) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ads::SimulatedAdSettings adSettings;
  adSettings.fillRate = 0;  // no advert over the race: this is about the driving
  ads::configureSimulatedAds(adSettings);
  AppOptions options;
  options.startScene = "Race";
  options.dataDir = dir.string();
  options.prefs.push_back({"LevelChosen", PrefSetting::Kind::Int, std::to_string(level)});
  options.prefs.push_back({"ActiveCar", PrefSetting::Kind::Int, std::to_string(vehicle)});
  GameSession session(options, std::make_unique<SimulatedClock>(60));
  std::string error;
  Outcome out;
  if (!session.start(error)) {
    ADD_FAILURE() << error;
    return out;
  }
  Engine& engine = session.engine();
  AutopilotSettings settings;
  settings.skill = skill;
  Autopilot autopilot(engine, settings);
  RaceController* race = nullptr;
  // Countdown plus a limit well beyond any level's: the loop ends when the race is decided.
  while (engine.time().realTime < 240) {
    autopilot.beforeFrame();
    engine.frame(1.0 / 60);
    if (!race) {
      Scene* scene = engine.activeScene();
      race = scene ? scene->findComponent<RaceController>() : nullptr;
      if (race && race->mission()) out.limit = race->mission()->missionTime;
    }
    if (race && race->raceCompleted) {
      out.decided = true;
      out.won = race->raceWon;
      out.left = race->timeLimit;
      break;
    }
  }
  return out;
}

// One level and skill per case, so that they run side by side.
struct MatrixCase {
  int level;
  AutopilotSettings::Skill skill;
};
class AutopilotMatrix : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(AutopilotMatrix, EveryVehicleWinsWithEnoughTimeLeftButNotTooMuch) {
  const int level = GetParam().level;
  const bool novice = GetParam().skill == AutopilotSettings::Skill::Novice;
  const auto dir = std::filesystem::temp_directory_path() / ("wr-autopilot-matrix-" + std::to_string(::getpid()) +
                                                             "-" + std::to_string(level) + (novice ? "n" : "e"));
  std::string row = "level " + std::to_string(level) + (novice ? " novice" : " expert") +
                    ", time left (s) of the limit, vehicles 0-4:";
  for (int vehicle = 0; vehicle <= 4; ++vehicle) {
    SCOPED_TRACE("vehicle " + std::to_string(vehicle));
    const Outcome out = playRace(dir, level, vehicle, GetParam().skill);
    ASSERT_GT(out.limit, 0.0f);
    EXPECT_TRUE(out.decided);
    EXPECT_TRUE(out.won);
    if (novice) {
      if (level == 1) {
        EXPECT_GE(out.left, 0.1f * out.limit);
      }
    } else {
      EXPECT_GE(out.left, 0.2f * out.limit);
      // Not so generous that a driver taking 1.8 times as long would still win.
      EXPECT_LT(out.left, 0.45f * out.limit);
    }
    char cell[48];
    std::snprintf(cell, sizeof cell, " %5.1f/%.0f%s", out.left, out.limit, out.won ? "" : " lost");
    row += cell;
  }
  std::filesystem::remove_all(dir);
  std::printf("%s\n", row.c_str());
}

// The fixed obstacles standing on the road (anything that a driver must steer round) from the start to the yard's entrance (the road
// between its side barriers, x -7..7, z -20..149) in a level's race scene, as x and z extents.
struct Extent {
  float x0, x1, z0, z1;
};

std::vector<Extent> roadObstacles(const std::filesystem::path& dir, int level) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  AppOptions options;
  options.startScene = "Race";
  options.dataDir = dir.string();
  options.prefs.push_back({"LevelChosen", PrefSetting::Kind::Int, std::to_string(level)});
  GameSession session(options, std::make_unique<SimulatedClock>(60));
  std::string error;
  std::vector<Extent> found;
  if (!session.start(error)) {
    ADD_FAILURE() << error;
    return found;
  }
  session.engine().frame(1.0 / 60);
  Scene* scene = session.engine().activeScene();
  if (!scene) {
    ADD_FAILURE() << "no scene";
    return found;
  }
  for (SceneObject* o : scene->allObjects()) {
    if (!o->activeInHierarchy()) continue;
    const auto* box = o->getComponent<BoxCollider>();
    if (!box || box->isTrigger) continue;
    const auto* body = o->getComponentInParent<RigidBody>();
    if (body && !body->isKinematic) continue;  // cones and cars are pushed aside
    const Vec3 p = o->transform().position() + box->center;
    const Vec3 half = 0.5f * box->size * o->transform().lossyScale();
    if (p.y + half.y < 0.3f) continue;  // the road's own surface
    if (std::abs(p.x) >= 7 || p.z < -20 || p.z > 149) continue;
    found.push_back({p.x - half.x, p.x + half.x, p.z - half.z, p.z + half.z});
  }
  std::filesystem::remove_all(dir);
  return found;
}

// The road gets harder level by level, never closed: more fixed obstacles on each later level,
// at every point a way at least 6 m wide, and the last stretch before the yard left free.
TEST(RoadToTheYard, LaterLevelsHaveMoreObstaclesAlwaysLeavingAWideWayAndAFreeEntrance) {
  const auto dir = std::filesystem::temp_directory_path() / ("wr-road-obstacles-" + std::to_string(::getpid()));
  std::size_t before = 0;
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const std::vector<Extent> obstacles = roadObstacles(dir, level);
    if (level > 1) {
      EXPECT_GT(obstacles.size(), before);
    }
    before = obstacles.size();
    for (const Extent& e : obstacles) EXPECT_LT(e.z1, 135.0f) << "in the yard's entrance at x " << e.x0;
    float narrowest = 14, narrowestAt = 0;
    for (float z = -20; z <= 149; z += 0.25f) {
      std::vector<Extent> across;
      for (const Extent& e : obstacles)
        if (e.z0 <= z && z <= e.z1) across.push_back(e);
      std::sort(across.begin(), across.end(), [](const Extent& a, const Extent& b) { return a.x0 < b.x0; });
      float widest = 0, from = -7;
      for (const Extent& e : across) {
        widest = std::max(widest, e.x0 - from);
        from = std::max(from, e.x1);
      }
      widest = std::max(widest, 7 - from);
      if (widest < narrowest) {
        narrowest = widest;
        narrowestAt = z;
      }
    }
    EXPECT_GE(narrowest, 6.0f) << "at z " << narrowestAt;
    if (level > 1) {
      EXPECT_LT(narrowest, 8.0f) << "no obstacle narrows the road";
    }
  }
}

constexpr auto kExpert = AutopilotSettings::Skill::Expert;
constexpr auto kNovice = AutopilotSettings::Skill::Novice;
INSTANTIATE_TEST_SUITE_P(Levels, AutopilotMatrix,
                         ::testing::Values(MatrixCase{1, kExpert}, MatrixCase{2, kExpert}, MatrixCase{3, kExpert},
                                           MatrixCase{4, kExpert}, MatrixCase{1, kNovice}, MatrixCase{2, kNovice}),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) {
                           return "Level" + std::to_string(info.param.level) +
                                  (info.param.skill == kNovice ? "Novice" : "");
                         });

}  // namespace
}  // namespace wr::test
