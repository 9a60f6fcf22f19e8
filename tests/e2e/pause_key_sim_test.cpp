// Escape from an input script in the headless simulator pauses the race on the real scene: the
// time limit stands still until a second Escape resumes it.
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

TEST(PauseKeyInTheSimulator, EscapeStopsTheTimeLimitUntilASecondEscape) {
  const auto dir = std::filesystem::temp_directory_path() / ("wr-pausekey-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string script = (dir / "pause.txt").string(), trace = (dir / "trace.jsonl").string();
  std::ofstream(script) << "20 key Escape\n25 key Escape\n";
  const std::string cmd = "WR_AD_FILL_RATE=0 " + std::string(WR_SIM_EXECUTABLE) + " --start-scene Race --set-pref LevelChosen=int:1" +
                          " --data-dir " + dir.string() + " --seconds 28 --input-script " + script + " --trace " + trace +
                          " --sample RaceController.timeLimit --sample-every 0.5 >" + (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

  // The time limit at each whole second of real time.
  std::map<int, double> limit;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    if (j["kind"] != "sample") continue;
    const double t = j["t_real"].get<double>();
    if (std::abs(t - std::round(t)) < 1e-3) limit[int(std::lround(t))] = j["values"]["RaceController.timeLimit"].get<double>();
  }
  ASSERT_TRUE(limit.contains(19) && limit.contains(27));
  EXPECT_NEAR(limit[19] - limit[20], 1.0, 0.05) << "running before the key";
  EXPECT_NEAR(limit[21], limit[24], 1e-6) << "paused from 20 s";
  EXPECT_NEAR(limit[26] - limit[27], 1.0, 0.05) << "running again after the second key";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wr::test
