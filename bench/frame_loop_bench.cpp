// The CPU time of a windowed frame, the loop's pacing included: the race of level 1 with all its
// traffic, the player's car driving flat out, at 1280x720 on SDL's offscreen driver (Mesa's
// llvmpipe here), paced at 60 frames a second on the wall clock. The window's loop as it runs
// (no wait for the GPU, a sleep until the next frame) alternates with the loop it replaced (a
// glFinish before the swap and a spin over the last 1.5 ms of each frame) in blocks of 60 frames
// within one run. Counters: CPU time of the whole process per frame (the software renderer's
// threads too) and the spread of the frame interval, as medians over the blocks of each loop.
// With `scaling` 1 each frame's cost goes back to the renderer as the window's does, so the 3D
// scene shrinks while frames run late and frames can come in under their slot, where the old
// loop spun.
// Run pinned to two cores with LP_NUM_THREADS=2 for the small machine's figure.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "app/frame_pacer.h"
#include "offscreen_engine.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_surface.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"

namespace {

using Clock = std::chrono::steady_clock;

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

double percentile(std::vector<double> v, double share) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(share * static_cast<double>(v.size())))];
}

// The wait of the loop that was replaced: a sleep to 1.5 ms before the frame, then yielding.
void spinUntil(Clock::time_point until) {
  constexpr auto kSpin = std::chrono::microseconds(1500);
  if (until - Clock::now() > kSpin) std::this_thread::sleep_until(until - kSpin);
  while (Clock::now() < until) std::this_thread::yield();
}

// Runs blocks of frames with each loop in turn and sets the counters of both.
void alternateLoops(benchmark::State& state, wr::Engine& engine, wr::GlRenderer& renderer, wr::GlSurface& surface,
                    bool scaling) {
  constexpr int kBlockFrames = 60;
  constexpr int kBlocks = 6;  // of each loop
  std::vector<double> cpuMs[2], intervalMs[2], p95Ms[2];
  for (auto _ : state) {
    for (int block = 0; block < 2 * kBlocks; ++block) {
      const int loop = block % 2;  // 0: the replaced loop, 1: the window's
      wr::FramePacer pacer(1.0 / 60, Clock::now());
      std::vector<double> intervals;
      intervals.reserve(kBlockFrames);
      const double cpuBefore = processCpuSeconds();
      for (int f = 0; f < kBlockFrames; ++f) {
        pacer.frameStarts(Clock::now());
        engine.frame(1.0 / 60);
        if (loop == 0) glFinish();
        pacer.drawn(Clock::now());
        const bool drawingWasDone = loop == 0 || renderer.drawingDone();
        surface.swap();
        const Clock::time_point next = pacer.shown(Clock::now(), drawingWasDone);
        if (scaling) renderer.frameMeasured(pacer.last().costSeconds);
        if (f > 0) intervals.push_back(pacer.last().intervalSeconds * 1e3);
        if (loop == 0) spinUntil(next);
        else wr::FramePacer::waitUntil(next);
      }
      cpuMs[loop].push_back((processCpuSeconds() - cpuBefore) * 1e3 / kBlockFrames);
      intervalMs[loop].push_back(median(intervals));
      p95Ms[loop].push_back(percentile(intervals, 0.95));
    }
  }
  state.counters["old_cpu_ms"] = median(cpuMs[0]);
  state.counters["new_cpu_ms"] = median(cpuMs[1]);
  state.counters["old_interval_ms"] = median(intervalMs[0]);
  state.counters["new_interval_ms"] = median(intervalMs[1]);
  state.counters["old_p95_ms"] = median(p95Ms[0]);
  state.counters["new_p95_ms"] = median(p95Ms[1]);
}

void BM_WindowFrameCpu(benchmark::State& state) {
  const int quality = static_cast<int>(state.range(0));
  const bool scaling = state.range(1) != 0;
  setenv("WR_AD_FILL_RATE", "0", 1);  // no advert over the road
  wr::bench::OffscreenEngine fx;
  if (!fx.open(state)) return;
  wr::Engine& engine = *fx.engine;
  if (!fx.raceUnderWay(state, quality)) return;
  wr::GlRenderer renderer(engine);
  renderer.setScreenSize(1280, 720);
  engine.setRenderer(&renderer);
  for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60);  // meshes, fonts and targets made
  glFinish();

  alternateLoops(state, engine, renderer, *fx.surface, scaling);
  state.counters["sceneW"] = renderer.stats().sceneWidth;
  state.counters["scale"] = renderer.stats().renderScale;
  engine.setRenderer(nullptr);
}
BENCHMARK(BM_WindowFrameCpu)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"quality", "scaling"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The loop's own cost: a screen with a camera and a label only, whose frames take a fraction of
// their slot, so what is left is the wait (the old loop's spin against the new one's sleep).
void BM_WindowLoopIdleCpu(benchmark::State& state) {
  wr::bench::OffscreenEngine fx;
  if (!fx.open(state)) return;
  wr::Engine& engine = *fx.engine;
  std::string error;
  auto scene = engine.sceneLoader().loadFromText(R"({"name": "Idle", "objects": [
    {"name": "Camera", "components": [{"type": "Camera", "backgroundColor": [0.1, 0.1, 0.12]}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Label", "components": [{"type": "UiRect", "sizeDelta": [400, 80]},
        {"type": "TextLabel", "text": "Loading", "fontSize": 40}]}]}]})",
                                                 "idle.json", 0, error);
  if (!scene) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine.setActiveScene(std::move(scene));
  wr::GlRenderer renderer(engine);
  renderer.setScreenSize(1280, 720);
  engine.setRenderer(&renderer);
  for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60);
  glFinish();
  alternateLoops(state, engine, renderer, *fx.surface, false);
  engine.setRenderer(nullptr);
}
BENCHMARK(BM_WindowLoopIdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
