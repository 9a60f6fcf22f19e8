// Cost of one physics step of the race scene on level 1 with the player's vehicle driving: the
// race controller, the vehicle's drive model and crane, the HUD, scenery and traffic-free
// physics with the finish-zone triggers, run through the engine's frame loop headless.
#include <benchmark/benchmark.h>

#include <string>

#include "game/game_components.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "race/race_controller.h"
#include "support/allocation_counter.h"
#include "support/autopilot_race.h"
#include "vehicle/car_controller.h"

namespace {

using namespace wr;

constexpr double kStepAtRaceScale = 0.02 / 1.2;  // real seconds of one physics step

struct RaceScene {
  PreferenceStore prefs;
  SimulatedClock clock{60};
  Engine engine{Engine::Options{WR_DEFAULT_ASSET_DIR, 1, {}}, prefs, clock};
  RaceController* race = nullptr;
  SceneObject* car = nullptr;
  Vec3 start{0};
  Quat startRotation{1, 0, 0, 0};

  explicit RaceScene(int vehicle) {
    engine.log().setEcho(false);
    registerGameComponents();
    std::string error;
    engine.loadBuildOrder(error);
    prefs.setInt("LevelChosen", 1);
    prefs.setInt("ActiveCar", vehicle);
    engine.loadSceneNow(engine.buildIndexOf("Race"));
    race = engine.activeScene()->findComponent<RaceController>();
    car = race->playerCar();
    engine.runFor(14, 1.0 / 60);  // past the countdown
    race->timeLimit = 1e9f;       // the race must not end under the benchmark
    start = car->transform().position();
    startRotation = car->transform().rotation();
    engine.input().setAxis("Vertical", 1);
    engine.input().setAxis("Horizontal", 0.1f);
  }
  // Back to the start before the yard's barrier stops the vehicle.
  void keepDriving() {
    if (car->transform().position().z - start.z < 120) return;
    car->transform().setPositionAndRotation(start, startRotation);
    car->getComponent<RigidBody>()->setVelocity(Vec3(0));
  }
};

void BM_RaceSceneStep(benchmark::State& state) {
  RaceScene scene(static_cast<int>(state.range(0)));
  double speed = 0;
  for (auto _ : state) {
    scene.engine.frame(kStepAtRaceScale);
    state.PauseTiming();
    speed = std::max(speed, static_cast<double>(scene.race->car()->speed));
    scene.keepDriving();
    state.ResumeTiming();
  }
  state.counters["top_speed_mph"] = speed;  // proof that the vehicle was driving
  state.counters["time_scale"] = scene.engine.time().timeScale;
}
// The vehicles in garage order.
BENCHMARK(BM_RaceSceneStep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The physics part alone: the components' physics ticks and the simulation with its triggers.
void BM_RaceScenePhysicsOnly(benchmark::State& state) {
  RaceScene scene(0);
  Scene& s = *scene.engine.activeScene();
  for (auto _ : state) {
    s.physicsTicks();
    s.physicsServices(0.02f);
    state.PauseTiming();
    scene.keepDriving();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RaceScenePhysicsOnly)->Unit(benchmark::kMicrosecond);

// One frame of a level-1 race as the simulator plays it (traffic, autopilot driving), after the
// countdown, for 40 s of the race (the autopilot wins at about 70 s: frames after the end would
// measure the end panel, not the race). Counts the heap allocations of the engine's frame and of the autopilot's input
// apart: the frame's must stay at zero.
void BM_RaceFrameAutopilot(benchmark::State& state) {
  test::AutopilotRace race(1, 0);
  if (!race.started()) {
    state.SkipWithError(race.error().c_str());
    return;
  }
  race.runFor(20);
  std::uint64_t frameAllocations = 0, autopilotAllocations = 0;
  const double simStart = race.engine().time().realTime;
  for (auto _ : state) {
    test::AllocationScope scope;
    race.autopilot().beforeFrame();
    autopilotAllocations += scope.count();
    scope.restart();
    race.engine().frame(test::AutopilotRace::kFrameSeconds);
    frameAllocations += scope.count();
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = static_cast<double>(frameAllocations) / frames;
  state.counters["autopilot_allocs_per_frame"] = static_cast<double>(autopilotAllocations) / frames;
  // Simulated real seconds per wall second.
  state.counters["sim_seconds"] = benchmark::Counter(race.engine().time().realTime - simStart, benchmark::Counter::kIsRate);
  state.counters["still_racing"] = race.race() && race.race()->sandLoads < 3 ? 1 : 0;
}
BENCHMARK(BM_RaceFrameAutopilot)->Iterations(2400)->Unit(benchmark::kMicrosecond);

}  // namespace
