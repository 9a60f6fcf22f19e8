// Our physics against plain Bullet on the same work: N cars driving slow circles on one tiled
// triangle-mesh road, each with four suspension wheels and seven sensor rays per step. Ours is
// the traffic-car template in our physics world; Bullet's is its own btRaycastVehicle with a
// chassis box of the template's size, its mass, springs and grip as near as the two models
// allow, and seven rayTest calls. Both run in the same process, alternating step by step, so
// the machine's state weighs on both alike. Each run reports both costs per car, their ratio
// and, at 200 cars, how the total grew from 20 cars (10x the cars: 10 is linear).
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/game_components.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"

namespace {

using namespace wr;

constexpr float kRoadSize = 1200;
constexpr float kTile = 10;
constexpr float kSpacing = 40;
constexpr int kPerRow = 15;
constexpr float kMotorTorque = 120;  // N m on each wheel
constexpr float kSteer = 8;          // degrees, front wheels
constexpr float kWheelRadius = 0.33f;
constexpr float kSensorLength = 10;

Vec3 startOf(int i) { return {(i % kPerRow) * kSpacing - 280, 0.5f, (i / kPerRow) * kSpacing - 280}; }

// The seven sensor rays of a car at `pose` (origin and unit direction, in the car's frame):
// forward, turned and wide rays from both front corners and one long one straight ahead.
struct SensorRay {
  Vec3 origin;
  Vec3 direction;
  float length;
};
const std::vector<SensorRay>& sensorRays() {
  static const std::vector<SensorRay> rays = [] {
    std::vector<SensorRay> r;
    auto turned = [](float degrees) {
      const float a = degrees * math::kDegToRad;
      return Vec3(std::sin(a), 0, std::cos(a));
    };
    for (float side : {1.0f, -1.0f}) {
      const Vec3 origin(0.6f * side, 0.5f, 1.6f);
      r.push_back({origin, {0, 0, 1}, kSensorLength / 1.5f});
      r.push_back({origin, turned(side * 25), kSensorLength});
      r.push_back({origin, turned(side * 125), kSensorLength * 0.25f});
    }
    r.push_back({{-0.6f, 0.5f, 1.6f}, {0, 0, 1}, kSensorLength});
    return r;
  }();
  return rays;
}

// ---- ours: the traffic-car template on a mesh road ----

std::string oursScene(int cars) {
  std::string s = R"({"name": "Yardstick", "objects": [
    {"name": "Road", "tag": "Terrain", "components": [{"type": "MeshCollider", "size": [)" +
                  std::to_string(kRoadSize) + ", " + std::to_string(kRoadSize) + R"(], "tileSize": )" + std::to_string(kTile) + "}]}";
  for (int i = 0; i < cars; ++i) {
    const Vec3 p = startOf(i);
    s += R"(, {"prefab": "prefabs/traffic_car.json", "name": "Car)" + std::to_string(i) + R"(", "position": [)" +
         std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
         R"(], "overrides": [{"component": "CarPropEngine", "controlsEnabled": false}]})";
  }
  return s + "]}";
}

struct Ours {
  PreferenceStore prefs;
  SimulatedClock clock{60};
  Engine engine{Engine::Options{WR_DEFAULT_ASSET_DIR, 1, {}}, prefs, clock};
  std::vector<SceneObject*> cars;
  PhysicsWorld* world = nullptr;
  std::string error;

  explicit Ours(int n) {
    engine.log().setEcho(false);
    registerGameComponents();
    auto scene = engine.sceneLoader().loadFromText(oursScene(n), "yardstick.json", 0, error);
    if (!scene) return;
    engine.setActiveScene(std::move(scene));
    // Past the template's blink on arrival (colliders off, no gravity) and settled.
    engine.runFor(1.5, 0.02);
    Scene& s = *engine.activeScene();
    world = &PhysicsWorld::of(s);
    for (int i = 0; i < n; ++i) {
      SceneObject* car = s.find("Car" + std::to_string(i));
      cars.push_back(car);
      for (WheelCollider* w : car->getComponentsInChildren<WheelCollider>()) {
        w->motorTorque = kMotorTorque;
        if (w->object().name() == "WheelFL" || w->object().name() == "WheelFR") w->steerAngle = kSteer;
      }
    }
  }
  void step() {
    for (SceneObject* car : cars) {
      const Transform& t = car->transform();
      for (const SensorRay& r : sensorRays()) {
        RaycastHit hit;
        world->raycast(t.transformPoint(r.origin), t.rotation() * r.direction, hit, r.length);
      }
    }
    world->physicsStep(0.02f);
  }
  float speed(int i) const { return glm::length(cars[i]->getComponent<RigidBody>()->velocity()); }
};

// ---- plain Bullet: btRaycastVehicle on a btBvhTriangleMeshShape ----

struct PlainBullet {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btTriangleMesh triangles;
  std::unique_ptr<btBvhTriangleMeshShape> roadShape;
  std::unique_ptr<btCollisionObject> road;
  btBoxShape chassisBox{btVector3(0.85f, 0.35f, 1.9f)};
  btCompoundShape chassis;
  // Bullet's default wheel ray, but blind to the car's own chassis: the template's wheel tops
  // lie inside its body box, as ours ignore their own body.
  struct WheelRay : btVehicleRaycaster {
    WheelRay(btDynamicsWorld& world, const btCollisionObject* self) : world(world), self(self) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
      struct NotSelf : btCollisionWorld::ClosestRayResultCallback {
        NotSelf(const btVector3& a, const btVector3& b, const btCollisionObject* self) : ClosestRayResultCallback(a, b), self(self) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
          return proxy->m_clientObject != self && ClosestRayResultCallback::needsCollision(proxy);
        }
        const btCollisionObject* self;
      } hit(from, to, self);
      world.rayTest(from, to, hit);
      if (!hit.hasHit() || !hit.m_collisionObject->hasContactResponse()) return nullptr;
      result.m_hitPointInWorld = hit.m_hitPointWorld;
      result.m_hitNormalInWorld = hit.m_hitNormalWorld.normalized();
      result.m_distFraction = hit.m_closestHitFraction;
      return const_cast<btCollisionObject*>(hit.m_collisionObject);
    }
    btDynamicsWorld& world;
    const btCollisionObject* self;
  };
  struct Car {
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<WheelRay> ray;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btRaycastVehicle> vehicle;
  };
  std::vector<Car> cars;

  explicit PlainBullet(int n) {
    world.setGravity(btVector3(0, -9.81f, 0));
    const int tiles = static_cast<int>(kRoadSize / kTile);
    const float h = kRoadSize / 2;
    for (int x = 0; x < tiles; ++x)
      for (int z = 0; z < tiles; ++z) {
        const btVector3 a(-h + x * kTile, 0, -h + z * kTile), b = a + btVector3(kTile, 0, 0), c = a + btVector3(0, 0, kTile),
                        d = a + btVector3(kTile, 0, kTile);
        triangles.addTriangle(a, c, b);
        triangles.addTriangle(b, c, d);
      }
    roadShape = std::make_unique<btBvhTriangleMeshShape>(&triangles, true);
    road = std::make_unique<btCollisionObject>();
    road->setCollisionShape(roadShape.get());
    world.addCollisionObject(road.get());

    // The chassis box sits 0.55 m up the car; the centre of mass 0.1 m up.
    chassis.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.45f, 0)), &chassisBox);
    const btScalar mass = 900;
    btVector3 inertia;
    chassis.calculateLocalInertia(mass, inertia);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = 35000 / mass;  // Bullet's springs are per unit of chassis mass
    tuning.m_suspensionDamping = 4500 / mass;
    tuning.m_suspensionCompression = 4500 / mass;
    tuning.m_maxSuspensionTravelCm = 25;
    tuning.m_frictionSlip = 1.0f;
    tuning.m_maxSuspensionForce = 1e6f;
    for (int i = 0; i < n; ++i) {
      Car car;
      const Vec3 p = startOf(i);
      car.motion = std::make_unique<btDefaultMotionState>(
          btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y + 0.1f, p.z)));
      btRigidBody::btRigidBodyConstructionInfo info(mass, car.motion.get(), &chassis, inertia);
      car.body = std::make_unique<btRigidBody>(info);
      car.body->setDamping(0.05f, 0.5f);
      car.body->setActivationState(DISABLE_DEACTIVATION);  // a vehicle Bullet drives stays awake
      world.addRigidBody(car.body.get());
      cars.push_back(std::move(car));
      Car& c = cars.back();
      c.ray = std::make_unique<WheelRay>(world, c.body.get());
      c.vehicle = std::make_unique<btRaycastVehicle>(tuning, c.body.get(), c.ray.get());
      c.vehicle->setCoordinateSystem(0, 1, 2);
      // Wheel tops as in the template, relative to the centre of mass.
      const btVector3 tops[4] = {{-0.78f, 0.2f, 1.25f}, {0.78f, 0.2f, 1.25f}, {-0.78f, 0.2f, -1.2f}, {0.78f, 0.2f, -1.2f}};
      for (int w = 0; w < 4; ++w)
        c.vehicle->addWheel(tops[w], btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.25f, kWheelRadius, tuning, w < 2);
      world.addAction(c.vehicle.get());
    }
    for (Car& car : cars)
      for (int w = 0; w < 4; ++w) {
        car.vehicle->applyEngineForce(kMotorTorque / kWheelRadius, w);
        if (w < 2) car.vehicle->setSteeringValue(kSteer * math::kDegToRad, w);
      }
  }
  void step() {
    for (Car& car : cars) {
      const btTransform& t = car.body->getWorldTransform();
      for (const SensorRay& r : sensorRays()) {
        // Our rays start from the car's own frame, 0.1 m below its centre of mass.
        const btVector3 from = t(btVector3(r.origin.x, r.origin.y - 0.1f, r.origin.z));
        const btVector3 to = from + t.getBasis() * btVector3(r.direction.x, r.direction.y, r.direction.z) * r.length;
        btCollisionWorld::ClosestRayResultCallback hit(from, to);
        world.rayTest(from, to, hit);
      }
    }
    world.stepSimulation(0.02f, 0, 0.02f);
  }
  float speed(int i) const { return cars[i].body->getLinearVelocity().length(); }
};

// Total step cost of each world by car count, for the growth line.
std::map<int, double>& oursTotals() {
  static std::map<int, double> m;
  return m;
}

void BM_YardstickAgainstBullet(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Ours ours(n);
  if (!ours.world) {
    state.SkipWithError(ours.error.c_str());
    return;
  }
  PlainBullet bullet(n);
  for (int i = 0; i < 150; ++i) {  // settled and rolling
    ours.step();
    bullet.step();
  }
  using Clock = std::chrono::steady_clock;
  double oursSeconds = 0, bulletSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ours.step();
    const auto t1 = Clock::now();
    bullet.step();
    const auto t2 = Clock::now();
    oursSeconds += std::chrono::duration<double>(t1 - t0).count();
    bulletSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double steps = static_cast<double>(state.iterations());
  const double oursStep = oursSeconds / steps, bulletStep = bulletSeconds / steps;
  state.counters["cars"] = n;
  state.counters["ours_us_per_car"] = oursStep / n * 1e6;
  state.counters["bullet_us_per_car"] = bulletStep / n * 1e6;
  state.counters["ratio"] = oursStep / bulletStep;
  // Proof that both fleets were moving.
  state.counters["ours_speed"] = ours.speed(n - 1);
  state.counters["bullet_speed"] = bullet.speed(n - 1);
  oursTotals()[n] = oursStep;
  if (n == 200 && oursTotals().count(20)) {
    const double growth = oursStep / oursTotals()[20];
    state.counters["growth_20_to_200"] = growth;
    std::printf("yardstick: ours/Bullet per car %.3f at 200 cars; ours grew %.2fx from 20 to 200 cars (linear 10x)\n",
                oursStep / bulletStep, growth);
  }
}
BENCHMARK(BM_YardstickAgainstBullet)->Arg(20)->Arg(50)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
