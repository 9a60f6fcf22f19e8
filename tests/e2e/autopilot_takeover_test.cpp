// Whatever a player did first, the race can still go on: worksite-sim plays 45 s of random
// driving, crane presses and SAND taps from a seeded input script on levels 1 and 2, then the
// autopilot takes the controls over (--autopilot-from 45). In every run a load is delivered
// afterwards or the race is won. Each run is printed (level, seed, outcome, time). Ten seeds a
// level; three in CI (CI=true), where the sanitizer build plays them slowly, unless
// WR_TAKEOVER_ALL=1.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/random.h"

namespace wr {
namespace {

constexpr double kHandOver = 45;
int seedsPerLevel() {
  const char* ci = std::getenv("CI");
  const char* all = std::getenv("WR_TAKEOVER_ALL");
  return ci && std::string(ci) == "true" && !(all && std::string(all) == "1") ? 3 : 10;
}

struct Line {
  double at;
  std::string command;
};

// A player who does not know the game yet: the pedals and the wheel at random, now and then
// the handbrake, the crane's buttons held for a while, SAND tapped whether it shows or not.
std::string randomPlay(std::uint64_t seed) {
  Random random(seed);
  std::vector<Line> lines;
  char text[64];
  for (double t = 0; t < kHandOver;) {
    const float pick = random.value();
    if (pick < 0.5f) {
      std::snprintf(text, sizeof text, "axis Horizontal %.2f", random.range(-1.0f, 1.0f));
      lines.push_back({t, text});
      std::snprintf(text, sizeof text, "axis Vertical %.2f", random.range(-0.6f, 1.0f));
      lines.push_back({t, text});
    } else if (pick < 0.6f) {
      lines.push_back({t, random.value() < 0.5f ? "axis Jump 1" : "axis Jump 0"});
    } else if (pick < 0.8f) {
      const std::string button = random.value() < 0.5f ? "Left" : "Right";
      lines.push_back({t, "press " + button});
      lines.push_back({std::min(t + random.range(0.3f, 1.5f), kHandOver - 0.5), "release " + button});
    } else {
      lines.push_back({t, "tap SandButton"});
    }
    t += random.range(0.3f, 1.2f);
  }
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.at < b.at; });
  std::ostringstream out;
  for (const Line& l : lines) {
    std::snprintf(text, sizeof text, "%.2f ", l.at);
    out << text << l.command << "\n";
  }
  return out.str();
}

struct TakeOverRun {
  int loadsAtHandOver = -1;
  int loads = 0;
  bool won = false;
  bool completed = false;
  double movedOnAt = -1;  // real second of the first delivery after the hand-over, or of the win
};

class AutopilotTakeOver : public ::testing::TestWithParam<int> {};

TEST_P(AutopilotTakeOver, AfterRandomPlayTheMissionMovesOn) {
  const int level = GetParam();
  const auto dir = std::filesystem::temp_directory_path() /
                   ("wr-take-over-" + std::to_string(::getpid()) + "-" + std::to_string(level));
  const int seeds = seedsPerLevel();
  for (int i = 0; i < seeds; ++i) {
    const int seed = level * 100 + i;
    SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(seed));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string scriptFile = (dir / "input.txt").string(), traceFile = (dir / "trace.jsonl").string();
    std::ofstream(scriptFile) << randomPlay(seed);
    const std::string cmd = std::string(WR_SIM_EXECUTABLE) + " --data-dir " + (dir / "data").string() +
                            " --start-scene Race --set-pref LevelChosen=int:" + std::to_string(level) +
                            " --seed " + std::to_string(seed) + " --seconds 150 --stop-when-decided" +
                            " --input-script " + scriptFile + " --autopilot --autopilot-from 45 --trace " + traceFile +
                            " --sample RaceController.sandLoads,RaceController.raceWon,RaceController.raceCompleted" +
                            " --sample-every 0.25 >" + (dir / "out.txt").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    TakeOverRun run;
    std::ifstream in(traceFile);
    for (std::string line; std::getline(in, line);) {
      const auto l = nlohmann::json::parse(line);
      if (l["kind"] != "sample" || l["values"]["RaceController.sandLoads"].is_null()) continue;
      const double at = l["t_real"];
      run.loads = l["values"]["RaceController.sandLoads"];
      run.won = l["values"]["RaceController.raceWon"];
      run.completed = l["values"]["RaceController.raceCompleted"];
      if (at <= kHandOver) run.loadsAtHandOver = run.loads;
      if (at > kHandOver && run.movedOnAt < 0 && (run.loads > run.loadsAtHandOver || run.won)) run.movedOnAt = at;
    }
    ASSERT_GE(run.loadsAtHandOver, 0) << "no race sampled before the hand-over";
    EXPECT_GT(run.movedOnAt, kHandOver) << "loads " << run.loadsAtHandOver << " at the hand-over, " << run.loads
                                        << " at the end" << (run.completed ? (run.won ? ", won" : ", lost") : "");
    std::printf("level %d seed %d: %d loads at %.0f s, %d at the end, %s; moved on at %.2f s\n", level, seed,
                run.loadsAtHandOver, kHandOver, run.loads, run.completed ? (run.won ? "won" : "lost") : "undecided",
                run.movedOnAt);
  }
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Levels, AutopilotTakeOver, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace wr
