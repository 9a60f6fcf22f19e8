// Cost of routing a finger on the race screen (level 1, its whole scene of some five thousand
// objects, steering by wheel): a drag of the wheel, and a press and release of the gas pedal.
// Each reports its heap allocations per call, which must be 0.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/scene.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/ui_rect.h"
#include "support/allocation_counter.h"
#include "support/autopilot_race.h"

namespace {

using namespace wr;

constexpr int kWidth = 1280, kHeight = 720;

struct TouchRace {
  test::AutopilotRace race{1, 0, {}, 1, {{"ControlsSelected", PrefSetting::Kind::Int, "0"}}};
  std::unique_ptr<PointerRouter> router;
  ScreenRect wheel{}, gas{};
  bool ready = false;

  TouchRace() {
    if (!race.started()) return;
    for (int i = 0; i < 15 * 60; ++i) race.engine().frame(test::AutopilotRace::kFrameSeconds);  // past the countdown
    Scene& scene = *race.engine().activeScene();
    SceneObject* w = scene.findByPath("HUD/WheelControl/SteeringWheel");
    SceneObject* g = scene.findByPath("HUD/WheelControl/WheelGas");
    if (!w || !g) return;
    wheel = w->getComponent<UiRect>()->screenRect(kWidth, kHeight);
    gas = g->getComponent<UiRect>()->screenRect(kWidth, kHeight);
    router = std::make_unique<PointerRouter>(race.engine());
    ready = router->controlAt(gas.x + gas.width / 2, gas.y + gas.height / 2, kWidth, kHeight) != nullptr;
  }
};

void BM_PointerRouterWheelDrag(benchmark::State& state) {
  TouchRace t;
  if (!t.ready) {
    state.SkipWithError("no race with the steering wheel on screen");
    return;
  }
  const float cx = t.wheel.x + t.wheel.width / 2, cy = t.wheel.y + t.wheel.height / 2;
  const float reach = 0.4f * std::min(t.wheel.width, t.wheel.height);
  t.router->pointerDown(1, cx, cy - reach, kWidth, kHeight);
  t.router->pointerMove(1, cx + reach, cy, kWidth, kHeight);  // the wheel's first write makes its axis
  int step = 0;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const test::AllocationScope scope;
    const float a = 1.5f * std::sin(step++ * 0.05f);
    t.router->pointerMove(1, cx + reach * std::sin(a), cy - reach * std::cos(a), kWidth, kHeight);
    allocations += scope.count();
  }
  state.counters["allocs_per_move"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["objects"] = static_cast<double>(t.race.engine().activeScene()->allObjects().size());
}
BENCHMARK(BM_PointerRouterWheelDrag)->Unit(benchmark::kMicrosecond);

void BM_PointerRouterPedalPressRelease(benchmark::State& state) {
  TouchRace t;
  if (!t.ready) {
    state.SkipWithError("no race with the steering wheel on screen");
    return;
  }
  const float x = t.gas.x + t.gas.width / 2, y = t.gas.y + t.gas.height / 2;
  t.router->pointerDown(2, x, y, kWidth, kHeight);  // the lists take their room
  t.router->pointerUp(2, x, y, kWidth, kHeight);
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const test::AllocationScope scope;
    t.router->pointerDown(2, x, y, kWidth, kHeight);
    t.router->pointerUp(2, x, y, kWidth, kHeight);
    allocations += scope.count();
  }
  state.counters["allocs_per_press_and_release"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PointerRouterPedalPressRelease)->Unit(benchmark::kMicrosecond);

}  // namespace
