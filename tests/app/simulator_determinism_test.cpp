// A headless run is a function of its seed, settings and input: the autopilot's race, run twice
// with adverts filling, writes the same trace byte for byte. The suite's name puts it under the
// ThreadSanitizer pass too, since the AdMob client answers from a thread of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/first_difference.h"

namespace wr {
namespace {

class AutopilotRaceDeterminism : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("wr-determinism-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // One run of the race from a fresh store; returns its trace.
  std::string race(const std::string& env, const std::string& name) {
    const std::filesystem::path data = dir / name;
    const std::filesystem::path trace = dir / (name + ".jsonl");
    const std::string cmd = env + " WR_AD_LATENCY=0.3 " + std::string(WR_SIM_EXECUTABLE) +
                            " --start-scene Race --set-pref LevelChosen=int:1 --set-pref GoogleAdsID=text:app-test"
                            " --set-pref GoogleInterstitial1=text:unit-test --set-pref FacebookInterstitial1=text:placement-test"
                            " --autopilot --seed 42 --seconds 110 --data-dir " +
                            data.string() + " --trace " + trace.string() +
                            " --sample InGameAds.adMobLoaded,InGameAds.isLoaded,RaceController.sandLoads,RaceController.raceTime"
                            " --sample-every 0.05 >" +
                            (dir / (name + ".out")).string() + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(trace, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::filesystem::path dir;
};

TEST_F(AutopilotRaceDeterminism, TheSameSeedAndSettingsGiveTheSameTraceWithAdvertsFilling) {
  struct Case {
    const char* name;
    const char* env;
    std::vector<std::string> proofs;  // what the trace must hold, or the run proved nothing about adverts
  };
  const Case cases[] = {
      // AdMob fills; the race controller shows it when the mini-game begins and the autopilot closes it.
      {"admob", "WR_AD_FILL_RATE=1", {"\"InGameAds.adMobLoaded\":true", "HandleAdClosed event received"}},
      // AdMob fails; the Audience Network takes over and its advert appears during the race.
      {"audience", "WR_ADMOB_FILL_RATE=0 WR_AUDIENCE_FILL_RATE=1", {"Interstitial ad loaded.", "Interstitial ad did close."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string first = race(c.env, std::string(c.name) + "-1");
    const std::string second = race(c.env, std::string(c.name) + "-2");
    ASSERT_FALSE(first.empty());
    for (const std::string& proof : c.proofs) EXPECT_NE(first.find(proof), std::string::npos) << proof;
    EXPECT_NE(first.find("\"RaceController.sandLoads\":3"), std::string::npos) << "the autopilot finishes the race";
    EXPECT_TRUE(first == second) << test::firstDifference(first, second);
  }
}

}  // namespace
}  // namespace wr
