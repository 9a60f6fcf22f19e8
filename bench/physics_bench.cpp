// Cost of one physics step of a race: one player vehicle and N traffic cars driving on a tiled
// road mesh, each car with four wheel rays and seven obstacle-sensor rays per step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/preference_store.h"
#include "platform/scene.h"

namespace {

using namespace wr;

struct BenchCar {
  SceneObject* object;
  RigidBody* body;
  WheelCollider* wheels[4];
};

BenchCar makeCar(Scene& scene, const std::string& name, const Vec3& at) {
  BenchCar c{};
  c.object = &scene.createObject(name);
  c.object->transform().setPosition(at);
  c.body = &c.object->addComponent<RigidBody>();
  c.body->mass = 1200;
  c.body->setCenterOfMass({0, 0.1f, 0});
  auto& chassis = c.object->addComponent<BoxCollider>();
  chassis.size = {1.8f, 0.5f, 4.0f};
  chassis.center = {0, 0.8f, 0};
  const Vec3 corners[4] = {{-0.8f, 0.4f, 1.3f}, {0.8f, 0.4f, 1.3f}, {-0.8f, 0.4f, -1.3f}, {0.8f, 0.4f, -1.3f}};
  for (int i = 0; i < 4; ++i) {
    SceneObject& w = scene.createObject(name + "Wheel" + std::to_string(i), c.object);
    w.transform().setLocalPosition(corners[i]);
    auto& wc = w.addComponent<WheelCollider>();
    wc.radius = 0.35f;
    wc.suspensionDistance = 0.3f;
    c.wheels[i] = &wc;
  }
  return c;
}

struct Race {
  PreferenceStore prefs;
  SimulatedClock clock{60};
  Engine engine{Engine::Options{}, prefs, clock};
  Scene* scene = nullptr;
  std::vector<BenchCar> cars;  // the player first

  explicit Race(int traffic) {
    engine.log().setEcho(false);
    engine.setActiveScene(std::make_unique<Scene>(engine, "Bench", 0));
    scene = engine.activeScene();
    auto& road = scene->createObject("Road").addComponent<MeshCollider>();
    road.size = {1200, 1200};
    road.tileSize = 10;
    // Cars on a grid 40 m apart, each driving its own slow circle.
    const int perRow = 15;
    for (int i = 0; i <= traffic; ++i) {
      const Vec3 at((i % perRow) * 40.0f - 280, 0.2f, (i / perRow) * 40.0f - 280);
      cars.push_back(makeCar(*scene, (i == 0 ? "Player" : "Traffic" + std::to_string(i)), at));
      for (int w = 0; w < 4; ++w) {
        cars.back().wheels[w]->motorTorque = 120;
        if (w < 2) cars.back().wheels[w]->steerAngle = 8;
      }
    }
    for (int i = 0; i < 150; ++i) step();  // settled and rolling
  }

  // What a step of the race asks of the physics: the sensor rays in the cars' physics ticks,
  // then the simulation.
  void step() {
    PhysicsWorld& world = PhysicsWorld::of(*scene);
    for (const BenchCar& c : cars) {
      const Transform& t = c.object->transform();
      const Vec3 origin = t.transformPoint({0, 0.8f, 2.1f});
      for (int r = 0; r < 7; ++r) {
        const float a = (r - 3) * 12.0f * math::kDegToRad;
        RaycastHit hit;
        world.raycast(origin, t.rotation() * Vec3(std::sin(a), 0, std::cos(a)), hit, 20);
      }
    }
    world.physicsStep(0.02f);
  }
};

void BM_PhysicsStepRace(benchmark::State& state) {
  const int traffic = static_cast<int>(state.range(0));
  Race race(traffic);
  for (auto _ : state) race.step();
  state.counters["cars"] = traffic + 1;
  state.counters["per_car"] =
      benchmark::Counter(static_cast<double>(traffic + 1), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  const Vec3 v = race.cars.back().body->velocity();
  state.counters["last_car_speed"] = glm::length(v);  // proof that the traffic was moving
}
BENCHMARK(BM_PhysicsStepRace)->Arg(20)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

// Parked cars: asleep on their wheels, they should cost next to nothing.
void BM_PhysicsStepParked(benchmark::State& state) {
  const int traffic = static_cast<int>(state.range(0));
  Race race(traffic);
  for (const BenchCar& c : race.cars)
    for (WheelCollider* w : c.wheels) {
      w->motorTorque = 0;
      w->brakeTorque = 5000;
    }
  PhysicsWorld& world = PhysicsWorld::of(*race.scene);
  for (int i = 0; i < 400; ++i) world.physicsStep(0.02f);
  int asleep = 0;
  for (const BenchCar& c : race.cars) asleep += c.body->isSleeping();
  for (auto _ : state) world.physicsStep(0.02f);
  state.counters["asleep"] = asleep;
  state.counters["per_car"] =
      benchmark::Counter(static_cast<double>(traffic + 1), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsStepParked)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
