// The player drives in traffic: the expert autopilot's winning race on each level, played by the
// headless simulator with the player's and every traffic car's position and brake sampled, brings
// at least five different traffic cars within 8 m of the player and at least one traffic car
// braking within 12 m of it. Cars are told apart by their place in the sampled arrays, which keep
// the hierarchy's order for the whole run.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace wr::test {
namespace {

struct NearPlayer {
  bool won = false;
  double left = 0;                      // seconds of the time limit left at the win
  int carsWithin8 = 0;                  // different traffic cars
  int brakesWithin12 = 0;               // a car starting to brake while that near
  int touches = 0;                      // a car's middle coming within 3 m of the player's
  int respawnsBegun = 0, respawns = 0;  // the traffic's log lines
};

NearPlayer playLevel(int level) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("wr-near-player-" + std::to_string(::getpid()) + "-" + std::to_string(level));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string trace = (dir / "trace.jsonl").string();
  const std::string cmd = "WR_AD_FILL_RATE=0 " + std::string(WR_SIM_EXECUTABLE) +
                          " --start-scene Race --set-pref LevelChosen=int:" + std::to_string(level) + " --data-dir " +
                          (dir / "data").string() + " --autopilot --seconds 200 --stop-when-decided --trace " + trace +
                          " --sample CarController[].position,CarPropEngine[].position,CarPropEngine[].isBraking,"
                          "RaceController.raceWon,RaceController.timeLimit --sample-every 0.05 >" +
                          (dir / "out.txt").string() + " 2>&1";
  NearPlayer out;
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::set<std::size_t> near;
  std::vector<bool> braking, touching;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::json::parse(line);
    if (j["kind"] == "log") {
      const std::string text = j["text"];
      out.respawnsBegun += text.rfind("begin respawning", 0) == 0;
      out.respawns += text.rfind("respawned! at ", 0) == 0;
      continue;
    }
    if (j["kind"] != "sample") continue;
    const auto& v = j["values"];
    const auto& player = v["CarController[].position"];
    if (!player.is_array() || player.empty()) continue;
    const auto& cars = v["CarPropEngine[].position"];
    const auto& brakes = v["CarPropEngine[].isBraking"];
    braking.resize(cars.size(), false);
    touching.resize(cars.size(), false);
    for (std::size_t i = 0; i < cars.size(); ++i) {
      const double d = std::hypot(cars[i][0].get<double>() - player[0][0].get<double>(),
                                  cars[i][2].get<double>() - player[0][2].get<double>());
      const bool brake = brakes[i].get<bool>();
      if (d < 8) near.insert(i);
      if (brake && !braking[i] && d < 12) ++out.brakesWithin12;
      if (d < 3 && !touching[i]) ++out.touches;
      braking[i] = brake;
      touching[i] = d < 3;
    }
    if (v["RaceController.raceWon"].get<bool>()) {
      out.won = true;
      out.left = v["RaceController.timeLimit"].get<double>();
      break;
    }
  }
  out.carsWithin8 = static_cast<int>(near.size());
  std::filesystem::remove_all(dir);
  return out;
}

class TrafficNearThePlayer : public ::testing::TestWithParam<int> {};

TEST_P(TrafficNearThePlayer, TheExpertsWinningRaceMeetsFiveCarsUpCloseAndOneBraking) {
  const int level = GetParam();
  const NearPlayer r = playLevel(level);
  std::printf(
      "level %d: won %d with %.1f s left; cars within 8 m %d, brakes within 12 m %d, touches (3 m) %d, "
      "respawns begun %d, done %d\n",
      level, r.won, r.left, r.carsWithin8, r.brakesWithin12, r.touches, r.respawnsBegun, r.respawns);
  ASSERT_TRUE(r.won);
  EXPECT_GE(r.carsWithin8, 5);
  EXPECT_GE(r.brakesWithin12, 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, TrafficNearThePlayer, ::testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace wr::test
