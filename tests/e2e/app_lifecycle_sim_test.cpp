// `app background` and `app foreground` in an input script of the headless simulator, on the
// real race scene: twenty seconds away cost the race nothing, and it comes back paused with the
// pause menu up, until the player resumes it.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace wr::test {
namespace {

TEST(AppLifecycleInTheSimulator, TwentySecondsInTheBackgroundLeaveTheTimeLimitAndComeBackPaused) {
  const auto dir = std::filesystem::temp_directory_path() / ("wr-appsim-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string script = (dir / "away.txt").string(), trace = (dir / "trace.jsonl").string();
  // Script times count the device's seconds, the background's included: back at 20 s of the
  // game's own real time, resumed by the player (Escape) at 25.
  std::ofstream(script) << "20 app background\n40 app foreground\n45 key Escape\n";
  const std::string cmd = "WR_AD_FILL_RATE=0 " + std::string(WR_SIM_EXECUTABLE) +
                          " --start-scene Race --set-pref LevelChosen=int:1 --data-dir " + dir.string() +
                          " --seconds 48 --input-script " + script + " --trace " + trace +
                          " --sample RaceController.timeLimit,GameController.pause --sample-every 0.5 >" +
                          (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

  std::map<int, double> limit;  // at each whole second of the game's real time
  std::map<int, bool> paused;
  bool saidPaused = false;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    if (j["kind"] == "log" && j.dump().find("paused (in the background") != std::string::npos) saidPaused = true;
    if (j["kind"] != "sample") continue;
    const double t = j["t_real"].get<double>();
    if (std::abs(t - std::round(t)) > 1e-3) continue;
    limit[int(std::lround(t))] = j["values"]["RaceController.timeLimit"].get<double>();
    paused[int(std::lround(t))] = j["values"]["GameController.pause"].get<bool>();
  }
  EXPECT_TRUE(saidPaused);
  ASSERT_TRUE(limit.contains(19) && limit.contains(21) && limit.contains(24) && limit.contains(28))
      << "samples at 19..28 s";
  EXPECT_FALSE(limit.contains(29)) << "the game's own real time leaves out the 20 s away";
  EXPECT_NEAR(limit[19] - limit[20], 1.0, 0.05) << "running before";
  EXPECT_FALSE(paused[19]);
  EXPECT_TRUE(paused[21] && paused[24]) << "back from the background, still paused";
  EXPECT_NEAR(limit[21], limit[24], 1e-6);
  EXPECT_NEAR(limit[20], limit[21], 0.02) << "the time away did not run the limit";
  EXPECT_FALSE(paused[27]);
  EXPECT_NEAR(limit[26] - limit[27], 1.0, 0.05) << "running again once resumed";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wr::test
