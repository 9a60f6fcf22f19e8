// Cost of one physics step of each level's race scene with all its traffic driving: the cars'
// sensors and drive steps, the player's parked vehicle, the race components' physics ticks and
// the simulation with the road, verge, brake-zone and barrier contacts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/game_components.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "race/race_controller.h"
#include "traffic/car_prop_engine.h"

namespace {

using namespace wr;

struct LevelScene {
  PreferenceStore prefs;
  SimulatedClock clock{60};
  Engine engine{Engine::Options{WR_DEFAULT_ASSET_DIR, 1, {}}, prefs, clock};
  std::vector<CarPropEngine*> cars;

  // `traffic`: cars in all, the level's own first, then copies of its templates spread over its
  // paths, each on its way to the next waypoint; 0 keeps the level as it is.
  explicit LevelScene(int level, int traffic = 0) {
    engine.log().setEcho(false);
    registerGameComponents();
    std::string error;
    engine.loadBuildOrder(error);
    prefs.setInt("LevelChosen", level);
    engine.loadSceneNow(engine.buildIndexOf("Race"));
    engine.activeScene()->findComponent<RaceController>()->timeLimit = 1e9f;  // never ends here
    if (traffic > 0) setTraffic(traffic);
    engine.runFor(20, 1.0 / 60);  // past the countdown, every car up to speed
    cars = engine.activeScene()->findComponents<CarPropEngine>();
  }

  void setTraffic(int traffic) {
    Scene& scene = *engine.activeScene();
    std::vector<CarPropEngine*> own = scene.findComponents<CarPropEngine>();
    for (std::size_t i = static_cast<std::size_t>(traffic); i < own.size(); ++i) own[i]->object().setActive(false);
    std::vector<Transform*> paths;
    for (CarPropEngine* c : own)
      if (c->path && std::find(paths.begin(), paths.end(), c->path) == paths.end()) paths.push_back(c->path);
    if (paths.empty()) return;
    const char* templates[] = {"prefabs/traffic_car.json", "prefabs/traffic_van.json", "prefabs/traffic_pickup.json"};
    const int extra = traffic - static_cast<int>(own.size());
    for (int i = 0; i < extra; ++i) {
      Transform* path = paths[i % paths.size()];
      std::vector<SceneObject*> nodes = path->object().descendants();
      if (nodes.size() < 2) continue;
      // Spread evenly along the path: the copies of one path share it out by their turn.
      const int perPath = (extra + static_cast<int>(paths.size()) - 1) / static_cast<int>(paths.size());
      const double u = (i / static_cast<int>(paths.size()) + 0.5) / perPath;
      const int from = static_cast<int>(u * nodes.size()) % static_cast<int>(nodes.size());
      const int to = (from + 1) % static_cast<int>(nodes.size());
      const Vec3 a = nodes[from]->transform().position(), b = nodes[to]->transform().position();
      const Vec3 at = glm::mix(a, b, 0.5f) + Vec3(0, 0.5f, 0);
      const float heading = std::atan2(b.x - a.x, b.z - a.z) * math::kRadToDeg;
      SceneObject* car =
          scene.instantiate(engine.sceneLoader().prefab(templates[i % 3]), at, math::euler({0, heading, 0}));
      if (!car) continue;
      auto* engineOfCar = car->getComponent<CarPropEngine>();
      engineOfCar->path = path;
      engineOfCar->currentNode = to;
    }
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

// Level 1's whole race frame (1/60 s at the race's time scale: its physics steps, ticks and the
// null renderer's share) with N traffic cars, per car: flat when each car costs the same however
// many drive. The player's vehicle stands at the start.
void BM_Level1FramePerTrafficCar(benchmark::State& state) {
  const int traffic = static_cast<int>(state.range(0));
  LevelScene level(1, traffic);
  for (auto _ : state) level.engine.frame(1.0 / 60);
  double speed = 0;
  for (CarPropEngine* c : level.cars) speed += c->currentSpeed;
  state.counters["cars"] = static_cast<double>(level.cars.size());
  state.counters["per_car"] =
      benchmark::Counter(static_cast<double>(level.cars.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["mean_speed"] = speed / level.cars.size();
}
BENCHMARK(BM_Level1FramePerTrafficCar)->Arg(8)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
