// Every level is winnable by every vehicle: the autopilot plays each pair headless, in process,
// with the level's traffic, and must deliver the third load with a fifth of the time limit
// left, but not so much that a driver taking 1.8 times as long would win too. On the first two
// levels the novice (late, rough) wins too, on the first with a tenth of the limit left. A race
// stops as soon as it is decided. WR_MATRIX_SEEDS plays the matrix at other seeds too.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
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
#include "platform/math.h"
#include "platform/scene.h"
#include "race/mission_settings.h"
#include "race/race_controller.h"
#include "traffic/car_prop_engine.h"

namespace wr::test {
namespace {

struct Outcome {
  bool decided = false;
  bool won = false;
  float limit = 0;
  float left = 0;
};

Outcome playRace(const std::filesystem::path& dir, int level, int vehicle, AutopilotSettings::Skill skill,
                 std::uint64_t seed) {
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
  options.seed = seed;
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

// The seeds to play every pair at: the run's default, or those listed in WR_MATRIX_SEEDS
// ("1,7,19"), a sweep to run by hand, which shows whether a margin hangs on one draw.
std::vector<std::uint64_t> matrixSeeds() {
  std::vector<std::uint64_t> seeds;
  if (const char* list = std::getenv("WR_MATRIX_SEEDS"))
    for (std::stringstream in(list); in.good();) {
      std::string item;
      std::getline(in, item, ',');
      if (!item.empty()) seeds.push_back(std::stoull(item));
    }
  if (seeds.empty()) seeds.push_back(AppOptions{}.seed);
  return seeds;
}

TEST_P(AutopilotMatrix, EveryVehicleWinsWithEnoughTimeLeftButNotTooMuch) {
  const int level = GetParam().level;
  const bool novice = GetParam().skill == AutopilotSettings::Skill::Novice;
  const auto dir = std::filesystem::temp_directory_path() / ("wr-autopilot-matrix-" + std::to_string(::getpid()) +
                                                             "-" + std::to_string(level) + (novice ? "n" : "e"));
  for (const std::uint64_t seed : matrixSeeds()) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::string row = "level " + std::to_string(level) + (novice ? " novice" : " expert") + ", seed " +
                      std::to_string(seed) + ", time left (s) of the limit, vehicles 0-4:";
    for (int vehicle = 0; vehicle <= 4; ++vehicle) {
      SCOPED_TRACE("vehicle " + std::to_string(vehicle));
      const Outcome out = playRace(dir, level, vehicle, GetParam().skill, seed);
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
    std::printf("%s\n", row.c_str());
  }
  std::filesystem::remove_all(dir);
}

// What a level's race scene holds of its streets: the player's route, the junctions' pads and
// the traffic, with each car's top speed and the waypoints it drives through.
struct Streets {
  std::vector<Vec3> route;
  int junctions = 0;
  int cars = 0;
  float meanTopSpeed = 0;
  std::vector<Vec3> trafficWaypoints;
};

Streets streetsOf(const std::filesystem::path& dir, int level) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  AppOptions options;
  options.startScene = "Race";
  options.dataDir = dir.string();
  options.prefs.push_back({"LevelChosen", PrefSetting::Kind::Int, std::to_string(level)});
  GameSession session(options, std::make_unique<SimulatedClock>(60));
  std::string error;
  Streets found;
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
    if (o->name() == "PlayerRoute")
      for (SceneObject* w : o->children()) found.route.push_back(w->transform().position());
    const std::string& name = o->name();
    if (o->parent() && o->parent()->name() == "Roads" && name.size() > 3 &&
        name.compare(name.size() - 3, 3, "Pad") == 0)
      ++found.junctions;
  }
  for (CarPropEngine* car : scene->findComponents<CarPropEngine>()) {
    ++found.cars;
    found.meanTopSpeed += car->originalMaxSpeed;
    for (Transform* node : car->nodes) found.trafficWaypoints.push_back(node->position());
  }
  if (found.cars > 0) found.meanTopSpeed /= static_cast<float>(found.cars);
  std::filesystem::remove_all(dir);
  return found;
}

// The way from the start to the yard runs through streets: it turns, it passes at least two
// junctions, and no traffic drives into the yard. Each later level is harder through its
// traffic: at least as many cars, and faster ones on the whole.
TEST(RoadsToTheYard, TheWayTurnsThroughJunctionsAndLaterLevelsHaveMoreAndFasterTraffic) {
  const auto dir = std::filesystem::temp_directory_path() / ("wr-level-streets-" + std::to_string(::getpid()));
  Streets before;
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const Streets s = streetsOf(dir, level);
    ASSERT_GE(s.route.size(), 10u) << "the player's route";
    EXPECT_LT(glm::distance(s.route.front() * Vec3(1, 0, 1), Vec3(0)), 15.0f) << "from the start";
    EXPECT_GT(s.route.back().z, 130.0f) << "to the yard's mouth";
    float turned = 0;
    for (std::size_t i = 1; i + 1 < s.route.size(); ++i) {
      const Vec3 a = s.route[i] - s.route[i - 1], b = s.route[i + 1] - s.route[i];
      turned += std::abs(std::atan2(a.x * b.z - a.z * b.x, a.x * b.x + a.z * b.z)) * math::kRadToDeg;
    }
    EXPECT_GT(turned, 300.0f) << "a way that turns, not a straight";
    EXPECT_GE(s.junctions, 2);
    for (const Vec3& w : s.trafficWaypoints)
      EXPECT_FALSE(std::abs(w.x) < 33 && w.z > 145 && w.z < 213) << "traffic in the yard at " << w.x << ", " << w.z;
    if (level > 1) {
      EXPECT_GE(s.cars, before.cars);
      EXPECT_GT(s.meanTopSpeed, before.meanTopSpeed);
    }
    before = s;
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
