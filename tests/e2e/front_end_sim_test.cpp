// The whole front end in worksite-sim as a player goes through it, from the boot scene with the
// game's simulated ad network: loading screen, main menu, the garage (a vehicle bought with
// credits from a preset store), level selection, the race in the bought vehicle (the autopilot
// drives, and closes every advert after a look), the end panel and back to the main menu. Once
// with every advert filled, none, half of them, and one network that never answers.
//
// The taps are timed from the moment the main menu appears, which each setting changes; a first
// run of the same settings finds that moment (runs are deterministic).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/preference_store.h"

namespace wr {
namespace {

using Trace = std::vector<nlohmann::json>;

struct Setting {
  const char* name;
  const char* environment;  // WR_AD_* settings of the simulated network
  int seed = 1;             // the run's draws, the adverts' fills among them
};

class FrontEndFlow : public ::testing::TestWithParam<Setting> {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("wr-front-end-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // One run from the boot scene with a fresh store holding the preset credits.
  Trace run(const std::string& script, double seconds) {
    const auto data = dir / "data";
    std::filesystem::remove_all(data);
    const std::string scriptFile = (dir / "input.txt").string(), traceFile = (dir / "trace.jsonl").string();
    std::ofstream(scriptFile) << script;
    const std::string cmd = std::string("env ") + GetParam().environment + " " + WR_SIM_EXECUTABLE + " --data-dir " + data.string() +
                            " --seconds " + std::to_string(seconds) + " --seed " + std::to_string(GetParam().seed) + " --autopilot --input-script " + scriptFile + " --trace " +
                            traceFile + " --set-pref CreditsTotal=int:7000 --set-pref GoogleInterstitial1=text:unit" +
                            " --set-pref FacebookInterstitial1=text:placement" +
                            " --sample PlayerWealth.creditsInPossession,PlayerWealth.carsInPossession," +
                            "RaceController.activeCar,RaceController.PlayerCar,RaceController.raceCompleted --sample-every 0.5" +
                            " >" + (dir / "out.txt").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    Trace lines;
    std::ifstream in(traceFile);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
  static std::vector<std::pair<std::string, double>> scenes(const Trace& t) {
    std::vector<std::pair<std::string, double>> out;
    for (const auto& l : t)
      if (l["kind"] == "scene") out.emplace_back(l["name"], l["t_real"]);
    return out;
  }
  // The last sample of a field taken while the named scene was the active one (its n-th visit).
  static nlohmann::json sampled(const Trace& t, const std::string& scene, const std::string& field, int visit = 1) {
    std::string current;
    int seen = 0;
    nlohmann::json value;
    for (const auto& l : t) {
      if (l["kind"] == "scene") {
        current = l["name"];
        if (current == scene) ++seen;
      }
      if (l["kind"] == "sample" && current == scene && seen == visit && !l["values"][field].is_null()) value = l["values"][field];
    }
    return value;
  }
  std::filesystem::path dir;
};

TEST_P(FrontEndFlow, BootToTheMainMenuThroughTheGarageAndARaceInTheBoughtVehicleAndBack) {
  // When the main menu appears with these settings.
  const auto first = scenes(run("", 60));
  ASSERT_GE(first.size(), 3u);
  ASSERT_EQ(first[2].first, "MainMenu");
  const double menu = first[2].second;
  std::printf("[ %s ] boot to main menu: %.2f s\n", GetParam().name, menu);
  RecordProperty("bootToMainMenuSeconds", std::to_string(menu));

  // The garage: two steps to the pickup (index 2, 6000 cr), buy it, play; then level 1. Later,
  // the end panel's main-menu button, tapped until the panel takes it.
  std::ostringstream script;
  auto at = [&](double after, const char* verb) { script << menu + after << " " << verb << "\n"; };
  at(1.0, "tap GarageButton");
  at(1.5, "tap NextCarArrow");
  at(2.0, "tap NextCarArrow");
  at(2.5, "tap BuyCarButton");
  at(2.75, "tap ConfirmYesButton");
  at(3.0, "tap GaragePlayButton");
  at(4.5, "tap Level1Button");
  for (double t = 10; t < 240; t += 1) at(t, "tap MainMenuButton");
  const Trace trace = run(script.str(), menu + 240);

  const auto visited = scenes(trace);
  std::vector<std::string> names;
  for (const auto& [name, at] : visited) names.push_back(name);
  ASSERT_EQ(names, (std::vector<std::string>{"Boot", "Loading", "MainMenu", "LevelSelection", "Race", "MainMenu"}));
  EXPECT_DOUBLE_EQ(visited[2].second, menu) << "the same run up to the menu";

  // The race read what the purchase stored: the pickup, 1000 cr left, two vehicles.
  EXPECT_EQ(sampled(trace, "Race", "RaceController.activeCar"), 2);
  EXPECT_EQ(sampled(trace, "Race", "RaceController.PlayerCar"), "Pickup");
  EXPECT_EQ(sampled(trace, "Race", "PlayerWealth.creditsInPossession"), 1000);
  EXPECT_EQ(sampled(trace, "Race", "PlayerWealth.carsInPossession"), 2);
  EXPECT_EQ(sampled(trace, "Race", "RaceController.raceCompleted"), true) << "the race ended with its end panel";

  // Back in the menu, and in the store, what the race paid on top.
  PreferenceStore store(dir / "data" / "preferences.sqlite", nullptr);
  const int credits = store.getInt("CreditsTotal", -1);
  EXPECT_GE(credits, 1000);
  EXPECT_EQ(sampled(trace, "MainMenu", "PlayerWealth.creditsInPossession", 2), credits);
  EXPECT_EQ(store.getInt("CarsInPossession", -1), 2);
  EXPECT_EQ(store.getInt("OwnedCarNumber3", -1), 1);
  EXPECT_EQ(store.getInt("OwnedCarNumber2", -1), 0) << "shown on the way, not bought";
  EXPECT_EQ(store.getInt("ActiveCar", -1), 2);
  EXPECT_EQ(store.getInt("LevelChosen", -1), credits > 1000 ? 2 : 1) << "a won race stores the next level";
}

std::string settingName(const ::testing::TestParamInfo<Setting>& info) {
  static const char* const names[] = {"Filled", "Unfilled", "HalfFilledAdMobFails", "HalfFilledAdMobFills", "NeverAnswered"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(AdFillRates, FrontEndFlow,
                         ::testing::Values(Setting{"fill 1", "WR_AD_FILL_RATE=1"}, Setting{"fill 0", "WR_AD_FILL_RATE=0"},
                                           Setting{"fill 0.5, seed 1", "WR_AD_FILL_RATE=0.5", 1},
                                           Setting{"fill 0.5, seed 2", "WR_AD_FILL_RATE=0.5", 2},
                                           Setting{"no network ever answers", "WR_AD_FILL_RATE=1 WR_AD_LATENCY=3600"}),
                         settingName);

}  // namespace
}  // namespace wr
