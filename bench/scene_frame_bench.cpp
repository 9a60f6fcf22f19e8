// Cost of one frame of a mostly empty scene: 1,000 objects, each with one component that does a
// little work in its frame and physics ticks.
#include <benchmark/benchmark.h>

#include "platform/component.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "support/allocation_counter.h"

namespace {

// Unlike Counter it also has a physics tick, which turns its object's transform, so the gap
// between the two benchmarks includes that transform work.
struct Spinner : wr::Component {
  float angle = 0;
  void frameTick() override { angle += 1.0f; }
  void physicsTick() override { transform().rotate(wr::Vec3(0, 0.5f, 0)); }
};

// The engine's own share: the same scene with components whose ticks do almost nothing.
struct Counter : wr::Component {
  int frames = 0;
  void frameTick() override { ++frames; }
};

// Gives each object one C, runs a first frame untimed and times the rest. The store and clock are
// declared before the engine because locals are destroyed in reverse, so both outlive the engine
// that was handed them.
template <class C> void runFrames(benchmark::State& state) {
  wr::PreferenceStore prefs;
  wr::SimulatedClock clock(60);
  wr::Engine engine({}, prefs, clock);
  engine.log().setEcho(false);
  auto scene = std::make_unique<wr::Scene>(engine, "Bench", 0);
  for (int i = 0; i < state.range(0); ++i) scene->createObject("Object" + std::to_string(i)).addComponent<C>();
  engine.setActiveScene(std::move(scene));
  // A frame of 1/60 s at this scale is 1.2 / 60 = 0.02 s of game time.
  engine.setTimeScale(1.2f);
  engine.frame(1.0 / 60.0);  // the begins
  // Opened after the first frame, so that building the scene and beginning its components stay out
  // of the count.
  const wr::test::AllocationScope allocations;
  for (auto _ : state) engine.frame(1.0 / 60.0);
  // An average over the whole run: 50 allocations in 200 iterations read as 0.25.
  state.counters["allocs_per_frame"] = static_cast<double>(allocations.count()) / static_cast<double>(state.iterations());
  // An item is one object in one frame, so 1,000 objects over 200 iterations make 200,000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SceneFrameBareTicks(benchmark::State& state) { runFrames<Counter>(state); }
BENCHMARK(BM_SceneFrameBareTicks)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SceneFrame1000Objects(benchmark::State& state) {
  wr::PreferenceStore prefs;
  wr::SimulatedClock clock(60);
  wr::Engine engine({}, prefs, clock);
  engine.log().setEcho(false);
  auto scene = std::make_unique<wr::Scene>(engine, "Bench", 0);
  for (int i = 0; i < state.range(0); ++i) {
    wr::SceneObject& o = scene->createObject("Object" + std::to_string(i));
    o.transform().setLocalPosition({float(i), 0, 0});
    o.addComponent<Spinner>();
  }
  engine.setActiveScene(std::move(scene));
  engine.setTimeScale(1.2f);
  engine.frame(1.0 / 60.0);  // the begins
  const wr::test::AllocationScope allocations;
  for (auto _ : state) engine.frame(1.0 / 60.0);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations.count()) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneFrame1000Objects)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
