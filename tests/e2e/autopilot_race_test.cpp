// Whole races in the headless simulator on the real race scene: the autopilot wins level 1,
// and a race without input is lost at the time limit.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/math.h"
#include "platform/preference_store.h"

namespace wr::test {
namespace {

// Each test runs the simulator as a child process in a fresh folder and checks the result from two
// sides: the samples in the trace and the preference store left on disk. The race() helper builds
// the command, waits for the process and returns the sampled values in trace order. Only after
// that does store() open the preferences, so the tests read what was really saved. The folder is
// named after the process id and removed after each test.
class AutopilotRace : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("wr-autopilot-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Runs the simulator on the race. The ad network never fills, so no advert covers the race
  // and its end panel: these runs are about the driving and the payout.
  std::vector<nlohmann::json> race(const std::string& extra, double seconds) {
    const std::string trace = (dir / "trace.jsonl").string();
    const std::string cmd = "WR_AD_FILL_RATE=0 WR_AD_LATENCY=0 " + std::string(WR_SIM_EXECUTABLE) + " --start-scene Race --data-dir " +
                            dir.string() + " --seconds " + std::to_string(seconds) + " --trace " + trace +
                            " --sample Time.timeScale,RaceController.timeLimit,RaceController.raceTime,"
                            "RaceController.sandLoads,RaceController.miniGameActive,RaceController.startClock,"
                            "EarningsController.fuelRefillBonus,EarningsController.bonusCreditsEarned,"
                            "OnScreenDisplay.result --sample-every 0.05 " +
                            extra + " >" + (dir / "out.txt").string() + " 2>&1";
    // A failure here does not stop the helper, which has to return a value. The callers stop on an
    // empty list instead.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<nlohmann::json> samples;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line);
      if (j["kind"] == "sample") samples.push_back(j["values"]);
      if (j["kind"] == "log") logs.push_back(j["text"].get<std::string>());
    }
    return samples;
  }
  PreferenceStore store() { return PreferenceStore(PreferenceStore::fileIn(dir), nullptr); }

  std::filesystem::path dir;
  std::vector<std::string> logs;
};

TEST_F(AutopilotRace, TheAutopilotWinsLevelOneAndIsPaidForTheTimeLeftAndTheRefuelling) {
  auto samples = race("--set-pref LevelChosen=int:1 --autopilot", 140);
  ASSERT_FALSE(samples.empty());
  const auto& last = samples.back();
  ASSERT_EQ(last["OnScreenDisplay.result"], "You made it!");
  EXPECT_EQ(last["RaceController.sandLoads"], 3);

  // The time left when the third load was delivered, and the time scale of each stretch.
  float left = -1;
  // The scale checks in the loop apply only to samples that match their condition, so they would
  // pass if none did. These flags prove that each stretch really occurred.
  bool raced = false, waited = false, refuelled = false;
  for (const auto& s : samples) {
    const float scale = s["Time.timeScale"];
    const int loads = s["RaceController.sandLoads"];
    // Only the first sample with three loads counts, and it becomes the basis for the payout
    // checks below.
    if (loads == 3 && left < 0) left = s["RaceController.timeLimit"];
    // Samples with the third load delivered are left out, because time may then stand still (scale
    // 0) until the result appears.
    if (s["RaceController.startClock"] == true && loads < 3) {
      EXPECT_FLOAT_EQ(scale, 1.2f);
      raced = true;
    }
    if (loads == 3 && scale == 0.0f && s["OnScreenDisplay.result"] == "") waited = true;
    if (s["RaceController.miniGameActive"] == true) {
      EXPECT_FLOAT_EQ(scale, 1.0f);
      refuelled = true;
    }
    if (s["OnScreenDisplay.result"] != "") {
      EXPECT_FLOAT_EQ(scale, 0.02f);
    }
  }
  EXPECT_TRUE(raced);
  EXPECT_TRUE(waited);
  EXPECT_TRUE(refuelled);
  ASSERT_GT(left, 0.0f);

  // Each refuelling action adds 20 credits to the bonus, so a bonus of 80 means 4 actions.
  const int actions = last["EarningsController.fuelRefillBonus"].get<int>() / 20;
  EXPECT_GT(actions, 0);
  // The time left is rounded to whole seconds before it is paid, with halves going to the even
  // number: 30.5 s pays 3000 and 31.5 s pays 3200.
  EXPECT_EQ(last["EarningsController.bonusCreditsEarned"], 100 * math::roundHalfToEvenInt(left));
  PreferenceStore prefs = store();
  // No credits are preset in this run, so the total starts from 5000. With 30.4 s left and 4
  // actions it ends at 5000 + 3000 + 80 = 8080.
  EXPECT_EQ(prefs.getInt("CreditsTotal", 0), 5000 + 100 * math::roundHalfToEvenInt(left) + 20 * actions);
  EXPECT_EQ(prefs.getInt("LevelChosen", 0), 2);
  EXPECT_FLOAT_EQ(prefs.getFloat("Level1", 0), last["RaceController.raceTime"].get<float>());
}

TEST_F(AutopilotRace, ARaceWithoutInputIsLostAtTheTimeLimitAndKeepsTheTotal) {
  // The preset 6100 differs from the 5000 a new store starts with, so a total that was reset would
  // show up as well as one that was paid into.
  auto samples = race("--set-pref LevelChosen=int:1 --set-pref CreditsTotal=int:6100", 132);
  ASSERT_FALSE(samples.empty());
  const auto& last = samples.back();
  EXPECT_EQ(last["OnScreenDisplay.result"], "You Failed!");
  EXPECT_EQ(last["RaceController.sandLoads"], 0);
  EXPECT_FLOAT_EQ(last["Time.timeScale"].get<float>(), 0.02f);
  PreferenceStore prefs = store();
  EXPECT_EQ(prefs.getInt("CreditsTotal", 0), 6100);
  EXPECT_EQ(prefs.getInt("LevelChosen", 0), 1);
  // The fallback is 0 too, so this holds whether the record is missing or stored as zero; a lost
  // race must not leave a time.
  EXPECT_FLOAT_EQ(prefs.getFloat("Level1", 0), 0.0f);
}

}  // namespace
}  // namespace wr::test
