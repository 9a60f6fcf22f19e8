// Frame time of the GL renderer at 1280x720 on SDL's offscreen driver (Mesa's llvmpipe here):
// a road scene of N mesh objects under a sun, a HUD (labels, buttons, slider, steering wheel)
// and a minimap camera drawing into a render texture shown by the overlay. Each iteration is
// one whole engine frame, finished on the GPU (glFinish), at each quality level.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "offscreen_engine.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/platform_components.h"
#include "platform/preference_store.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_surface.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "game/game_components.h"

namespace {

std::string roadScene(int objects) {
  std::ostringstream s;
  s << R"({"name": "Bench", "objects": [
  {"name": "Sun", "rotation": [45, -35, 0], "components": [{"type": "Light"}]},
  {"name": "Main Camera", "position": [0, 6, -15], "rotation": [16, 0, 0], "components": [{"type": "Camera", "depth": 1}]},
  {"name": "MapCamera", "position": [0, 60, 30], "rotation": [90, 0, 0], "components": [
    {"type": "Camera", "targetTexture": "rt:bench-map:256x256", "replacementUnlit": true}]},
  {"name": "Minimap", "components": [{"type": "Minimap", "renderTexture": "rt:bench-map:256x256", "miniMapCamera": "MapCamera"}]},
  {"name": "Ground", "components": [{"type": "MeshRenderer", "mesh": 4, "size": [400, 1, 400], "color": [0.4, 0.55, 0.3], "castShadows": false}]},
  {"name": "Road", "position": [0, 0.02, 60], "components": [{"type": "MeshRenderer", "size": [8, 0.04, 200], "color": [0.3, 0.3, 0.3], "castShadows": false}]})";
  // Objects in rows either side of the road, the way props line a level; some behind the camera.
  const int rows = (objects + 19) / 20;
  const float spacing = 180.0f / rows;
  for (int i = 0; i < objects; ++i) {
    const int row = i / 20, col = i % 20;
    const float x = (col - 9.5f) * 3.0f + (col >= 10 ? 6 : -6);
    const float z = -20.0f + row * spacing;
    s << ",\n  {\"name\": \"Prop" << i << "\", \"position\": [" << x << ", 0.8, " << z << "], \"rotation\": [0, "
      << (i * 37) % 360 << ", 0], \"components\": [{\"type\": \"MeshRenderer\", \"mesh\": " << i % 4
      << ", \"size\": [1.2, 1.6, 1.2], \"color\": [" << (i % 7) / 7.0f << ", " << (i % 5) / 5.0f << ", 0.5]}]}";
  }
  s << R"(,
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Timer", "components": [{"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [150, -40], "sizeDelta": [260, 60]},
      {"type": "TextLabel", "text": "01:23", "fontSize": 40, "bold": true}]},
    {"name": "Info", "components": [{"type": "UiRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -40], "sizeDelta": [600, 60]},
      {"type": "TextLabel", "text": "Drive to the crane and load the sand", "fontSize": 30}]},
    {"name": "Pause", "components": [{"type": "UiRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-90, -40], "sizeDelta": [150, 60]},
      {"type": "Image", "rounded": true, "color": [0.2, 0.45, 0.85]}, {"type": "Button"}]},
    {"name": "Fuel", "components": [{"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [180, -130], "sizeDelta": [300, 28]},
      {"type": "Slider", "value": 0.6}]},
    {"name": "Wheel", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [170, 170], "sizeDelta": [260, 260]},
      {"type": "TouchAxisControl", "style": 1, "axisName": "Horizontal"}]}]}
]})";
  return s.str();
}

void BM_RenderFrame(benchmark::State& state) {
  wr::bench::OffscreenEngine fx;
  if (!fx.open(state)) return;
  wr::Engine& engine = *fx.engine;
  std::string error;
  auto scene = engine.sceneLoader().loadFromText(roadScene(static_cast<int>(state.range(0))), "bench.json", 0, error);
  if (!scene) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine.setActiveScene(std::move(scene));
  engine.setQualityLevel(static_cast<int>(state.range(1)));
  {
    wr::GlRenderer renderer(engine);
    renderer.setScreenSize(1280, 720);
    engine.setRenderer(&renderer);
    for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60);  // meshes, fonts and targets made
    glFinish();
    for (auto _ : state) {
      engine.frame(1.0 / 60);
      glFinish();
    }
    state.counters["drawn"] = renderer.stats().drawn;
    state.counters["culled"] = renderer.stats().culled;
    engine.setRenderer(nullptr);
  }
}
// The race scene of level 1 with all its traffic, the player's car driving flat out down the road,
// at 1280x720, one whole frame per iteration as the window runs it (update, drawing, finish).
// With `scaling` 1 each frame's time goes back to the renderer as the window's does, so the 3D
// scene shrinks while frames run late; 0 keeps the level's own resolution. median_ms is the
// median frame; scale the scene's scale at the end; stillRedraws the share of frames that drew
// the still casters' shadow map again. Run pinned to two cores with LP_NUM_THREADS=2 for the
// small machine's figure.
void BM_RaceFrame(benchmark::State& state) {
  const int quality = static_cast<int>(state.range(0));
  const bool scaling = state.range(1) != 0;
  setenv("WR_AD_FILL_RATE", "0", 1);  // no advert over the road
  wr::bench::OffscreenEngine fx;
  if (!fx.open(state)) return;
  wr::Engine& engine = *fx.engine;
  if (!fx.raceUnderWay(state, quality)) return;
  engine.setQualityLevel(quality);
  {
    wr::GlRenderer renderer(engine);
    renderer.setScreenSize(1280, 720);
    engine.setRenderer(&renderer);
    for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60);  // meshes, fonts and targets made
    glFinish();
    std::vector<double> frameMs;
    frameMs.reserve(1 << 16);
    double stillRedraws = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      engine.frame(1.0 / 60);
      glFinish();
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (scaling) renderer.frameMeasured(seconds);
      frameMs.push_back(seconds * 1e3);
      if (renderer.stats().shadowMapDrawn) ++stillRedraws;
    }
    if (!frameMs.empty()) {
      std::nth_element(frameMs.begin(), frameMs.begin() + frameMs.size() / 2, frameMs.end());
      state.counters["median_ms"] = frameMs[frameMs.size() / 2];
    }
    state.counters["scale"] = renderer.stats().renderScale;
    state.counters["drawn"] = renderer.stats().drawn;
    state.counters["calls"] = renderer.stats().drawCalls;
    state.counters["particles"] = renderer.stats().particles;
    state.counters["trails"] = renderer.stats().trailSegments;
    state.counters["sceneW"] = renderer.stats().sceneWidth;
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    state.counters["stillRedraws"] = benchmark::Counter(stillRedraws, benchmark::Counter::kAvgIterations);
    engine.setRenderer(nullptr);
  }
}
BENCHMARK(BM_RaceFrame)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"quality", "scaling"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

BENCHMARK(BM_RenderFrame)
    ->ArgsProduct({{50, 500, 2000}, {0, 1, 2}})
    ->ArgNames({"objects", "quality"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace
