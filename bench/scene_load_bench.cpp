// Load time of a scene file against the number of objects and components it builds: a yard of
// cones, each with one component naming the cone before it (so every reference resolves among
// tens of thousands of siblings). The yardstick is the JSON library parsing the same text into a
// tree and nothing more, the least any load of it costs. Then the files a load must refuse
// quickly: one past the cap, 32 MB of objects, and a template of many components copied many
// times. Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true to get
// the two alternating with medians.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/clock.h"
#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/transform.h"

namespace {

using namespace wr;

struct LoadMarker : Component {
  Transform* previous = nullptr;
  float weight = 0;
  static void describe(ComponentFields<LoadMarker>& f) { f.field("previous", &LoadMarker::previous).field("weight", &LoadMarker::weight); }
};

// A scene that builds `built` objects and components: the yard, then cones of one component each.
std::string yardScene(int built) {
  std::string s = R"({"name": "Yard", "objects": [{"name": "Yard", "children": [)";
  const int cones = (built - 1) / 2;
  for (int i = 0; i < cones; ++i) {
    if (i) s += ",\n";
    const std::string n = std::to_string(i);
    s += R"({"name": "Cone)" + n + R"(", "tag": "Cone", "position": [)" + n + R"(, 0, 2.5], "components": [{"type": "LoadMarker", "previous": ")" +
         (i ? "Yard/Cone" + std::to_string(i - 1) : std::string()) + R"(", "weight": 1.5}]})";
  }
  return s + "]}]}";
}

struct Loader {
  PreferenceStore prefs;
  SimulatedClock clock{60};
  std::unique_ptr<Engine> engine;
  explicit Loader(const std::filesystem::path& assets = WR_DEFAULT_ASSET_DIR) {
    ComponentRegistry::global().add<LoadMarker>("LoadMarker");
    engine = std::make_unique<Engine>(Engine::Options{assets, 1, {}}, prefs, clock);
    engine->log().setEcho(false);
  }
};

void BM_SceneLoad(benchmark::State& state) {
  const int built = static_cast<int>(state.range(0));
  const std::string text = yardScene(built);
  Loader l;
  for (auto _ : state) {
    std::string error;
    auto scene = l.engine->sceneLoader().loadFromText(text, "yard.json", 0, error);
    if (!scene) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(built);
  state.counters["MB"] = static_cast<double>(text.size()) / (1 << 20);
  state.counters["time_per_built"] = benchmark::Counter(static_cast<double>(built), benchmark::Counter::kIsIterationInvariantRate |
                                                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_SceneTextParseOnly(benchmark::State& state) {
  const std::string text = yardScene(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SceneTextParseOnly)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Loading `text` must fail naming `expected`; the time is what the refusal costs.
void refuse(benchmark::State& state, Loader& l, const std::string& text, const std::string& expected) {
  for (auto _ : state) {
    std::string error;
    auto scene = l.engine->sceneLoader().loadFromText(text, "hostile.json", 0, error);
    if (scene || error.find(expected) == std::string::npos) {
      state.SkipWithError(("not refused as expected: " + error).c_str());
      break;
    }
  }
  state.counters["MB"] = static_cast<double>(text.size()) / (1 << 20);
}

void BM_RefuseOnePastTheCap(benchmark::State& state) {
  Loader l;
  refuse(state, l, yardScene(SceneLoader::kMaxObjectsPerLoad + 2), "more than 200000 objects and components");
}
BENCHMARK(BM_RefuseOnePastTheCap)->Unit(benchmark::kMillisecond);

// Just under the size a content file may have, of the smallest objects: far past the cap.
void BM_Refuse32MegabytesOfObjects(benchmark::State& state) {
  std::string text = R"({"name": "S", "objects": [{"name": "A"})";
  while (text.size() < (32u << 20) - 64) text += R"(,{"name": "A"})";
  text += "]}";
  Loader l;
  refuse(state, l, text, "more than 200000 objects and components");
}
BENCHMARK(BM_Refuse32MegabytesOfObjects)->Unit(benchmark::kMillisecond);

// One object of 20 000 components in a template, copied 10 000 times by the scene.
void BM_RefuseATemplateOfManyComponentsCopiedOften(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("wr-load-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "prefabs");
  {
    std::string t = R"({"root": {"name": "Heavy", "components": [)";
    for (int i = 0; i < 20000; ++i) t += std::string(i ? "," : "") + R"({"type": "LoadMarker", "weight": 2})";
    std::ofstream(dir / "prefabs" / "heavy.json") << t << "]}}";
  }
  std::string s = R"({"name": "S", "objects": [)";
  for (int i = 0; i < 10000; ++i) s += std::string(i ? "," : "") + R"({"prefab": "prefabs/heavy.json", "name": "H)" + std::to_string(i) + "\"}";
  s += "]}";
  {
    Loader l(dir);
    refuse(state, l, s, "more than 200000 objects and components");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RefuseATemplateOfManyComponentsCopiedOften)->Unit(benchmark::kMillisecond);

}  // namespace
