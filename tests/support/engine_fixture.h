#pragma once
// A headless engine on a simulated clock for tests: no store file, no log echo.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/component.h"
#include "platform/time.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"

namespace wr::test {

class EngineFixture {
 public:
  // Test scenes under tests/data are named from the game's asset folder as "../tests/...".
  static constexpr const char* kRepository = WR_TEST_DATA_DIR "/../..";

  explicit EngineFixture(std::filesystem::path assetDir = WR_DEFAULT_ASSET_DIR, std::filesystem::path contentRoot = kRepository)
      : engine_(Engine::Options{std::move(assetDir), 1, std::move(contentRoot)}, prefs_, clock_) {
    engine_.log().setEcho(false);
  }
  Engine& engine() { return engine_; }
  PreferenceStore& prefs() { return prefs_; }
  SimulatedClock& clock() { return clock_; }

  // A fresh, empty scene made active; objects added to it start their lifecycle at once.
  Scene& emptyScene(const std::string& name = "Test") {
    engine_.setActiveScene(std::make_unique<Scene>(engine_, name, 0));
    return *engine_.activeScene();
  }
  // Loads a scene from JSON text and makes it active; fails the test on a load error.
  Scene& sceneFromText(const std::string& json, const std::string& file = "test.json") {
    std::string error;
    auto scene = engine_.sceneLoader().loadFromText(json, file, 0, error);
    EXPECT_TRUE(scene) << error;
    if (!scene) scene = std::make_unique<Scene>(engine_, "empty", 0);
    engine_.setActiveScene(std::move(scene));
    return *engine_.activeScene();
  }
  // The load error of a scene text ("" when it loads).
  std::string loadError(const std::string& json, const std::string& file = "bad.json") {
    std::string error;
    auto scene = engine_.sceneLoader().loadFromText(json, file, 0, error);
    return scene ? std::string() : error;
  }
  void frames(int n, double frameSeconds = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) engine_.frame(frameSeconds);
  }
  // Runs frames until `seconds` of real time have passed.
  void runReal(double seconds, double frameSeconds = 1.0 / 60.0) { engine_.runFor(seconds, frameSeconds); }

 private:
  PreferenceStore prefs_;
  SimulatedClock clock_{60};
  Engine engine_;
};

}  // namespace wr::test
