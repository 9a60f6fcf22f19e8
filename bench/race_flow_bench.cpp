// A whole race of level 1 played by the autopilot on the real race scene, headless: how much
// simulated race time one second of wall time buys (the end-to-end tests run several).
#include <benchmark/benchmark.h>

#include "autopilot/autopilot.h"
#include "game/game_components.h"
#include "platform/ads/fake_ad_clients.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "race/on_screen_display.h"
#include "platform/ui/canvas_group.h"

namespace {

void BM_AutopilotRaceLevel1(benchmark::State& state) {
  wr::registerGameComponents();
  wr::ads::FakeAdBackend ads;
  wr::ads::ScopedAdBackend useFake(ads);
  double simulated = 0;
  for (auto _ : state) {
    wr::PreferenceStore prefs;
    wr::SimulatedClock clock(60);
    wr::Engine engine(wr::Engine::Options{WR_DEFAULT_ASSET_DIR, 1, {}}, prefs, clock);
    engine.log().setEcho(false);
    std::string error;
    if (!engine.loadBuildOrder(error)) state.SkipWithError(error.c_str());
    prefs.setInt("LevelChosen", 1);
    if (!engine.loadSceneNow("Race")) state.SkipWithError("no race scene");
    wr::Autopilot pilot(engine);
    auto* osd = engine.activeScene()->findComponent<wr::OnScreenDisplay>();
    while (engine.time().realTime < 150 && !(osd->endRaceGroup && osd->endRaceGroup->alpha == 1)) {
      pilot.beforeFrame();
      engine.frame(1.0 / 60);
    }
    simulated += engine.time().realTime;
  }
  state.counters["race_seconds_per_wall_second"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutopilotRaceLevel1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
