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
};

}  // namespace wr::bench
