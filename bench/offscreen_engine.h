#pragma once
// What the render benchmarks stand on: an offscreen GL ES 3 surface at 1280x720 and the game's
// engine on the simulated clock, with the game's components registered and the log quiet.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "game/game_components.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/render/gl_surface.h"
#include "platform/scene.h"
#include "race/race_controller.h"

namespace wr::bench {

struct OffscreenEngine {
  std::unique_ptr<GlSurface> surface;
  PreferenceStore prefs;
  SimulatedClock clock{60};
  std::unique_ptr<Engine> engine;

  // False, with the benchmark skipped, where no offscreen context can be made.
  bool open(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    surface = GlSurface::create({.title = "bench", .width = 1280, .height = 720, .visible = false}, error);
    if (!surface) {
      state.SkipWithError(("no offscreen GL ES 3 context: " + error).c_str());
      return false;
    }
    registerGameComponents();
    engine = std::make_unique<Engine>(Engine::Options{WR_DEFAULT_ASSET_DIR, 1, {}}, prefs, clock);
    engine->log().setEcho(false);
    return true;
  }

  // Level 1's race at `quality`, through its countdown, with the accelerator held down from
  // then on. False, with the benchmark skipped, where the race does not get that far.
  bool raceUnderWay(benchmark::State& state, int quality) {
    std::string error;
    prefs.setInt("LevelChosen", 1);
    // The race's game controller applies the stored level when it begins.
    prefs.setInt("QualitySettings", quality);
    if (!engine->loadBuildOrder(error) || !engine->loadSceneNow("Race")) {
      state.SkipWithError("the race scene did not load");
      return false;
    }
    auto* race = engine->activeScene()->findComponent<RaceController>();
    for (int i = 0; i < 60 * 30 && race && !race->startClock; ++i) engine->frame(1.0 / 60);
    if (!race || !race->startClock) {
      state.SkipWithError("the countdown never ended");
      return false;
    }
    engine->input().setAxis("Vertical", 1);
    return true;
  }
};

}  // namespace wr::bench
