// Frame time of the race scene (level 1) at 1280x720 on SDL's offscreen driver (Mesa's llvmpipe
// here), with the player's car cornering hard on full lock and hand brake, so that it lays tyre
// smoke and skid trails, and a hose-like water jet in front of the chase camera. With
// `particles` 0 the same run draws none of them: every particle system and wheel effect is
// switched off, so the difference is what drawing (and moving) the effects costs. Each iteration
// is one whole engine frame, finished on the GPU (glFinish), at each quality level; median_ms is
// the median of those frames.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/game_components.h"
#include "offscreen_engine.h"
#include "platform/clock.h"
#include "platform/effects/particle_system.h"
#include "platform/effects/wheel_effects.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_surface.h"
#include "platform/scene.h"
#include "platform/transform.h"
#include "race/race_controller.h"

namespace {

void BM_RaceFrameWithEffects(benchmark::State& state) {
  const int quality = static_cast<int>(state.range(0));
  const bool particles = state.range(1) != 0;
  setenv("WR_AD_FILL_RATE", "0", 1);  // no advert over the road
  wr::bench::OffscreenEngine fx;
  if (!fx.open(state)) return;
  wr::Engine& engine = *fx.engine;
  wr::PreferenceStore& prefs = fx.prefs;
  std::string error;
  if (!engine.loadBuildOrder(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  prefs.setInt("LevelChosen", 1);
  // The race's game controller applies the stored level when it begins.
  prefs.setInt("QualitySettings", quality);
  if (!engine.loadSceneNow("Race")) {
    state.SkipWithError("the race scene did not load");
    return;
  }
  engine.setQualityLevel(quality);
  wr::Scene& scene = *engine.activeScene();
  auto* race = scene.findComponent<wr::RaceController>();
  for (int i = 0; i < 60 * 30 && race && !race->startClock; ++i) engine.frame(1.0 / 60);
  if (!race || !race->startClock) {
    state.SkipWithError("the countdown never ended");
    return;
  }

  // The jet rides with the chase camera, a few metres ahead and aimed across the view.
  wr::Camera* chase = nullptr;
  for (wr::Camera* c : scene.findComponents<wr::Camera>())
    if (c->isEnabled() && !c->targetTexture) chase = c;
  if (chase) {
    wr::SceneObject& nozzle = scene.createObject("BenchJet", &chase->object());
    nozzle.transform().setLocalPosition({-3, -0.5f, 9});
    nozzle.transform().setLocalRotation(wr::math::euler(-15, 70, 0));
    auto& jet = nozzle.addComponent<wr::ParticleSystem>();
    jet.startSpeed = 20;
    jet.emissionRate = 600;
    jet.lifetime = 1.6f;
    jet.startSize = 0.14f;
    jet.sizeGrowth = 2.4f;
    jet.spread = 1.5f;
    jet.maxParticles = 1000;
  }
  // Flat out for a moment, then full lock with the hand brake: the car spins on, the tyres smoking.
  engine.input().setAxis("Vertical", 1);
  for (int i = 0; i < 150; ++i) engine.frame(1.0 / 60);
  engine.input().setAxis("Horizontal", 1);
  engine.input().setAxis("Jump", 1);
  for (int i = 0; i < 60; ++i) engine.frame(1.0 / 60);
  if (!particles) {
    for (wr::ParticleSystem* p : scene.findComponents<wr::ParticleSystem>()) p->setEnabled(false);
    for (wr::WheelEffects* w : scene.findComponents<wr::WheelEffects>()) w->setEnabled(false);
  }
  {
    wr::GlRenderer renderer(engine);
    renderer.setScreenSize(1280, 720);
    engine.setRenderer(&renderer);
    for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60);  // meshes, fonts and targets made
    glFinish();
    double particlesDrawn = 0, trailSegments = 0;
    std::vector<double> frameMs;
    frameMs.reserve(1 << 16);
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      engine.frame(1.0 / 60);
      glFinish();
      frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      particlesDrawn += renderer.stats().particles;
      trailSegments += renderer.stats().trailSegments;
    }
    if (!frameMs.empty()) {
      std::nth_element(frameMs.begin(), frameMs.begin() + frameMs.size() / 2, frameMs.end());
      state.counters["median_ms"] = frameMs[frameMs.size() / 2];
    }
    state.counters["particles"] = benchmark::Counter(particlesDrawn, benchmark::Counter::kAvgIterations);
    state.counters["trailQuads"] = benchmark::Counter(trailSegments, benchmark::Counter::kAvgIterations);
    engine.setRenderer(nullptr);
  }
}
BENCHMARK(BM_RaceFrameWithEffects)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"quality", "particles"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace
