#pragma once
// A race of the real race scene in this process, played by the simulator's autopilot on the
// simulated clock at 60 frames a second, with the simulator's default ad networks. For tests and
// benchmarks that look inside a frame (its heap allocations, its cost).
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "autopilot/autopilot.h"
#include "app/game_session.h"
#include "platform/ads/ad_backend.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "race/race_controller.h"

namespace wr::test {

class AutopilotRace {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  // `prefs`: further settings written before the race scene loads (the steering method, ...).
  explicit AutopilotRace(int level = 1, int vehicle = 0, AutopilotSettings settings = {}, std::uint64_t seed = 1,
                         const std::vector<PrefSetting>& prefs = {})
      : dir_(freshDir()) {
    ads::SimulatedAdSettings ads;
    ads::configureSimulatedAds(ads);
    AppOptions options;
    options.startScene = "Race";
    options.dataDir = dir_.string();
    options.prefs = {{"LevelChosen", PrefSetting::Kind::Int, std::to_string(level)},
                     {"ActiveCar", PrefSetting::Kind::Int, std::to_string(vehicle)}};
    options.prefs.insert(options.prefs.end(), prefs.begin(), prefs.end());
    options.autopilot = true;
    options.seed = seed;
    session_ = std::make_unique<GameSession>(options, std::make_unique<SimulatedClock>(60));
    session_->engine().log().setEcho(false);
    std::string error;
    started_ = session_->start(error);
    error_ = error;
    autopilot_ = std::make_unique<Autopilot>(session_->engine(), settings);
  }
  ~AutopilotRace() {
    autopilot_.reset();
    session_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  bool started() const { return started_; }
  const std::string& error() const { return error_; }
  Engine& engine() { return session_->engine(); }
  Autopilot& autopilot() { return *autopilot_; }
  RaceController* race() { return engine().activeScene() ? engine().activeScene()->findComponent<RaceController>() : nullptr; }

  // One frame as the simulator runs it: the autopilot's input, then the engine's frame.
  void frame() {
    autopilot_->beforeFrame();
    engine().frame(kFrameSeconds);
  }
  void runFor(double realSeconds) {
    const double end = engine().time().realTime + realSeconds - 1e-9;
    while (engine().time().realTime < end) frame();
  }

 private:
  static std::filesystem::path freshDir() {
    static std::atomic<int> serial{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("wr-autopilot-race-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
  }

  std::filesystem::path dir_;
  std::unique_ptr<GameSession> session_;
  std::unique_ptr<Autopilot> autopilot_;
  bool started_ = false;
  std::string error_;
};

}  // namespace wr::test
