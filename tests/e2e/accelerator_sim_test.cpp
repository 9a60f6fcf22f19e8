// The race in the headless simulator with nothing but the accelerator held from an input script:
// the controls come on after the countdown, the speed rises to the vehicle's cap, and the time
// limit loses the race.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace wr::test {
namespace {

TEST(AcceleratorHeldInTheSimulator, ControlsAfterTheCountdownSpeedRisesToItsCapAndTheTimeLimitLoses) {
  const auto dir = std::filesystem::temp_directory_path() / ("wr-accel-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string script = (dir / "hold.txt").string(), trace = (dir / "trace.jsonl").string();
  std::ofstream(script) << "# the player floors it from the start and never lets go\n0 axis Vertical 1\n";
  const std::string cmd = "WR_AD_FILL_RATE=0 " + std::string(WR_SIM_EXECUTABLE) + " --start-scene 4 --set-pref LevelChosen=int:1" +
                          " --data-dir " + dir.string() + " --seconds 140 --input-script " + script + " --trace " + trace +
                          " --sample CarController.controlsEnabled,CarController.speed,CarController.m_Topspeed,"
                          "RaceController.raceCompleted,RaceController.raceWon,RaceController.timeLimit --sample-every 0.1 >" +
                          (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

  double controlsOn = -1, decided = -1, topSpeed = 0, cap = 0, limit = -1;
  bool won = true;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    if (j["kind"] != "sample") continue;
    const auto& v = j["values"];
    const double t = j["t_real"].get<double>();
    if (v["CarController.controlsEnabled"].is_null()) continue;
    if (controlsOn < 0 && v["CarController.controlsEnabled"].get<bool>()) controlsOn = t;
    if (limit < 0 && !v["RaceController.timeLimit"].is_null()) limit = v["RaceController.timeLimit"].get<double>();  // the level's, untouched before the start
    if (controlsOn < 0) {
      EXPECT_LT(v["CarController.speed"].get<double>(), 1.0) << "the vehicle waits out the countdown, t=" << t;
    }
    topSpeed = std::max(topSpeed, v["CarController.speed"].get<double>());
    cap = v["CarController.m_Topspeed"].get<double>();
    if (decided < 0 && v["RaceController.raceCompleted"].get<bool>()) {
      decided = t;
      won = v["RaceController.raceWon"].get<bool>();
    }
  }
  EXPECT_NEAR(controlsOn, 16 / 1.2, 0.2) << "16 s of game time at the race's time scale of 1.2";
  // Level 1's gate street and ring give some 55 m of run before the block in the ring's middle
  // stops the vehicle: short of what the top speed needs.
  EXPECT_GT(topSpeed, 0.75 * cap) << "the speed rises towards the cap";
  EXPECT_LT(topSpeed, cap + 1.5) << "and stays there";
  EXPECT_NEAR(decided - controlsOn, limit, 0.3) << "the level's limit counts real time from the start";
  EXPECT_FALSE(won);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wr::test
