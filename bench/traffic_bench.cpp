// Cost of one physics step with N traffic cars of the shipped templates driving round a flat
// road loop: their seven rays, steering, wheels and the trigger contacts of their shells with
// the road, the terrain and each other, as the engine runs them headless. Next to it, one step
// of each level's race scene with all the traffic it holds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/game_components.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "traffic/car_prop_engine.h"

namespace {

using namespace wr;

std::string num(float v) { return std::to_string(v); }

// An oval of 24 waypoints, 140 by 80 m, inside one road volume, cars spread along it.
std::string loopScene(int cars) {
  constexpr int kNodes = 24;
  auto at = [](float u) {
    const float a = u * 2 * math::kPi;
    return Vec3(70 * std::sin(a), 0, 40 * std::cos(a));
  };
  std::string s = R"({"name": "Race", "objects": [
    {"name": "Ground", "tag": "Terrain", "components": [{"type": "MeshCollider", "size": [400, 400], "tileSize": 20}]},
    {"name": "Road", "tag": "Circuit", "position": [0, 0.5, 0],
     "components": [{"type": "BoxCollider", "isTrigger": true, "size": [160, 2, 100]}]},
    {"name": "Path", "components": [{"type": "Path"}], "children": [)";
  for (int i = 0; i < kNodes; ++i) {
    const Vec3 p = at(static_cast<float>(i) / kNodes);
    s += std::string(i ? "," : "") + R"({"name": "N)" + std::to_string(i) + R"(", "position": [)" + num(p.x) + ", 0, " + num(p.z) + "]}";
  }
  s += "]}";
  const char* templates[] = {"traffic_car", "traffic_van", "traffic_pickup"};
  for (int i = 0; i < cars; ++i) {
    const float u = (i + 0.5f) / cars;
    const Vec3 p = at(u), ahead = at(u + 0.01f);
    const float heading = std::atan2(ahead.x - p.x, ahead.z - p.z) * math::kRadToDeg;
    const int next = (static_cast<int>(u * kNodes) + 1) % kNodes;
    s += R"(, {"prefab": "prefabs/)" + std::string(templates[i % 3]) + R"(.json", "name": "Car)" + std::to_string(i) +
         R"(", "position": [)" + num(p.x) + ", 0.5, " + num(p.z) + R"(], "rotation": [0, )" + num(heading) +
         R"(, 0], "overrides": [{"component": "CarPropEngine", "path": "Path", "currentNode": )" + std::to_string(next) + "}]}";
  }
  return s + "]}";
}

// WR_BENCH_ASSET_DIR measures another asset folder's scenes (a level designer's work in progress).
std::filesystem::path assetDir() {
  const char* dir = std::getenv("WR_BENCH_ASSET_DIR");
  return dir && *dir ? std::filesystem::path(dir) : std::filesystem::path(WR_DEFAULT_ASSET_DIR);
}

struct Bench {
  PreferenceStore prefs;
  SimulatedClock clock{60};
  Engine engine{Engine::Options{assetDir(), 1, {}}, prefs, clock};
  Bench() {
    engine.log().setEcho(false);
    registerGameComponents();
  }
  double meanSpeed() {
    double sum = 0;
    auto cars = engine.activeScene()->findComponents<CarPropEngine>();
    for (CarPropEngine* c : cars) sum += c->currentSpeed;
    return cars.empty() ? 0 : sum / cars.size();
  }
};

void BM_TrafficLoopStep(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  Bench b;
  std::string error;
  auto scene = b.engine.sceneLoader().loadFromText(loopScene(cars), "traffic_loop.json", 0, error);
  if (!scene) {
    state.SkipWithError(error.c_str());
    return;
  }
  b.engine.setActiveScene(std::move(scene));
  b.engine.runFor(5, 0.02);  // up to speed
  for (auto _ : state) b.engine.frame(0.02);  // one physics step per frame
  state.counters["cars"] = cars;
  state.counters["per_car"] =
      benchmark::Counter(cars, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["mean_speed"] = b.meanSpeed();  // proof that the traffic was driving
}
BENCHMARK(BM_TrafficLoopStep)->Arg(1)->Arg(6)->Arg(15)->Arg(50)->Unit(benchmark::kMicrosecond);

// Each level of the race scene with its traffic: bench/level_traffic_bench.cpp.

}  // namespace
