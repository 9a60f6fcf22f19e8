// Cost of one physics step of each level's race scene with all its traffic driving: the cars'
// sensors and drive steps, the player's parked vehicle, the race components' physics ticks and
// the simulation with the road, verge, brake-zone and barrier contacts.
#include <benchmark/benchmark.h>

#include <string>

#include "game/game_components.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "race/race_controller.h"
#include "traffic/car_prop_engine.h"

namespace {

using namespace wr;

struct LevelScene {
  PreferenceStore prefs;
  SimulatedClock clock{60};
  Engine engine{Engine::Options{WR_DEFAULT_ASSET_DIR, 1, {}}, prefs, clock};
  std::vector<CarPropEngine*> cars;

  explicit LevelScene(int level) {
    engine.log().setEcho(false);
    registerGameComponents();
    std::string error;
    engine.loadBuildOrder(error);
    prefs.setInt("LevelChosen", level);
    engine.loadSceneNow(engine.buildIndexOf("Race"));
    engine.activeScene()->findComponent<RaceController>()->timeLimit = 1e9f;  // never ends here
    engine.runFor(20, 1.0 / 60);  // past the countdown, every car up to speed
    cars = engine.activeScene()->findComponents<CarPropEngine>();
  }
};

void BM_LevelTrafficPhysicsStep(benchmark::State& state) {
  LevelScene level(static_cast<int>(state.range(0)));
  Scene& s = *level.engine.activeScene();
  for (auto _ : state) {
    s.physicsTicks();
    s.physicsServices(0.02f);
  }
  double speed = 0;
  for (CarPropEngine* c : level.cars) speed += c->currentSpeed;
  state.counters["cars"] = static_cast<double>(level.cars.size());
  state.counters["per_car"] = benchmark::Counter(static_cast<double>(level.cars.size()),
                                                 benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["mean_speed"] = speed / level.cars.size();  // proof that the traffic was driving
}
BENCHMARK(BM_LevelTrafficPhysicsStep)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
