// Our physics against plain Bullet on the same work: N cars driving slow circles on one tiled
// road, each with four suspension wheels and seven sensor rays per step. Ours is the
// traffic-car template in our physics world; Bullet's is its own btRaycastVehicle with a chassis
// box of the template's size, its mass, springs and grip as near as the two models allow, and
// seven rayTest calls that skip the car's own chassis, as ours do (the rays start inside it).
// Two grounds: the road as a flat tiled grid (ours knows it is one and tests the plane) and the
// same tiles given as a general triangle mesh (ours walks Bullet's triangle tree as Bullet does);
// Bullet always has the triangle tree. Both run in the same process, alternating step by step,
// so the machine's state weighs on both alike; each side's step is timed on the thread's CPU
// clock, so a busy machine that takes the processor away mid-step does not land on either side's
// figure. Each run reports both costs per car and their
// ratio; at 200 cars a line sums up all three car counts of that ground, with how our total grew
// from 20 cars (10x the cars: 10 is linear).
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/game_components.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/physics/mesh_collider.h"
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

enum class Ground { FlatGrid = 0, GeneralMesh = 1 };
const char* nameOf(Ground g) { return g == Ground::FlatGrid ? "flat grid" : "general mesh"; }

// The road's tiles, two triangles each, wound to face up: what Bullet is given on both grounds
// and ours on the general one.
template <class F> void forEachTile(F&& triangle) {
  const int tiles = static_cast<int>(kRoadSize / kTile);
  const float h = kRoadSize / 2;
  for (int x = 0; x < tiles; ++x)
    for (int z = 0; z < tiles; ++z) {
      const Vec3 a(-h + x * kTile, 0, -h + z * kTile), b = a + Vec3(kTile, 0, 0), c = a + Vec3(0, 0, kTile),
                 d = a + Vec3(kTile, 0, kTile);
      triangle(a, c, b);
      triangle(b, c, d);
    }
}

std::string oursScene(int cars, Ground ground) {
  std::string s = R"({"name": "Yardstick", "objects": [{"name": "Road", "tag": "Terrain")";
  if (ground == Ground::FlatGrid)
    s += R"(, "components": [{"type": "MeshCollider", "size": [)" + std::to_string(kRoadSize) + ", " +
         std::to_string(kRoadSize) + R"(], "tileSize": )" + std::to_string(kTile) + "}]";
  s += "}";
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

  Ours(int n, Ground ground) {
    engine.log().setEcho(false);
    registerGameComponents();
    auto scene = engine.sceneLoader().loadFromText(oursScene(n, ground), "yardstick.json", 0, error);
    if (!scene) return;
    if (ground == Ground::GeneralMesh) {
      auto& mesh = scene->findByPath("Road")->addComponent<MeshCollider>();
      forEachTile([&](const Vec3& a, const Vec3& b, const Vec3& c) {
        for (const Vec3& v : {a, b, c}) {
          mesh.triangles.push_back(static_cast<int>(mesh.vertices.size()));
          mesh.vertices.push_back(v);
        }
      });
    }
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
  // The nearest hit of a ray that does not see its own car's chassis.
  struct NotSelf : btCollisionWorld::ClosestRayResultCallback {
    NotSelf(const btVector3& a, const btVector3& b, const btCollisionObject* self)
        : ClosestRayResultCallback(a, b), self(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return proxy->m_clientObject != self && ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* self;
  };
  // Bullet's default wheel ray, but blind to the car's own chassis: the template's wheel tops
  // lie inside its body box, as ours ignore their own body.
  struct WheelRay : btVehicleRaycaster {
    WheelRay(btDynamicsWorld& world, const btCollisionObject* self) : world(world), self(self) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
      NotSelf hit(from, to, self);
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
    forEachTile([&](const Vec3& a, const Vec3& b, const Vec3& c) {
      triangles.addTriangle(btVector3(a.x, a.y, a.z), btVector3(b.x, b.y, b.z), btVector3(c.x, c.y, c.z));
    });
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
        NotSelf hit(from, to, car.body.get());
        world.rayTest(from, to, hit);
      }
    }
    world.stepSimulation(0.02f, 0, 0.02f);
  }
  float speed(int i) const { return cars[i].body->getLinearVelocity().length(); }
};

// CPU seconds this thread has run.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Step costs per car of both worlds, by ground and car count, for the summary lines.
struct Costs {
  double oursStep, bulletStep;
};
std::map<std::pair<int, int>, Costs>& measured() {
  static std::map<std::pair<int, int>, Costs> m;
  return m;
}

void BM_YardstickAgainstBullet(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto ground = static_cast<Ground>(state.range(1));
  Ours ours(n, ground);
  if (!ours.world) {
    state.SkipWithError(ours.error.c_str());
    return;
  }
  PlainBullet bullet(n);
  for (int i = 0; i < 150; ++i) {  // settled and rolling
    ours.step();
    bullet.step();
  }
  double oursSeconds = 0, bulletSeconds = 0;
  for (auto _ : state) {
    const double t0 = threadSeconds();
    ours.step();
    const double t1 = threadSeconds();
    bullet.step();
    const double t2 = threadSeconds();
    oursSeconds += t1 - t0;
    bulletSeconds += t2 - t1;
    state.SetIterationTime(t1 - t0);
  }
  const double steps = static_cast<double>(state.iterations());
  const double oursStep = oursSeconds / steps, bulletStep = bulletSeconds / steps;
  state.SetLabel(nameOf(ground));
  state.counters["cars"] = n;
  state.counters["ours_us_per_car"] = oursStep / n * 1e6;
  state.counters["bullet_us_per_car"] = bulletStep / n * 1e6;
  state.counters["ratio"] = oursStep / bulletStep;
  // Proof that both fleets were moving.
  state.counters["ours_speed"] = ours.speed(n - 1);
  state.counters["bullet_speed"] = bullet.speed(n - 1);
  measured()[{static_cast<int>(ground), n}] = {oursStep, bulletStep};
}

// The summary, once every run has finished: the last (reported) run of each case counts.
struct Summary {
  Summary() { measured(); }  // made first, so that it outlives this
  ~Summary() {
    const auto& m = measured();
    for (Ground ground : {Ground::FlatGrid, Ground::GeneralMesh}) {
      auto first = m.find({static_cast<int>(ground), 20}), last = m.find({static_cast<int>(ground), 200});
      if (first == m.end() && last == m.end()) continue;
      std::printf("yardstick, %s:", nameOf(ground));
      for (int cars : {20, 50, 200}) {
        auto it = m.find({static_cast<int>(ground), cars});
        if (it == m.end()) continue;
        std::printf("  %d cars: ours %.2f us/car, Bullet %.2f us/car, ratio %.2f;", cars,
                    it->second.oursStep / cars * 1e6, it->second.bulletStep / cars * 1e6,
                    it->second.oursStep / it->second.bulletStep);
      }
      if (first != m.end() && last != m.end())
        std::printf("  ours grew %.2fx from 20 to 200 cars (linear 10x)",
                    last->second.oursStep / first->second.oursStep);
      std::printf("\n");
    }
  }
} summary;

BENCHMARK(BM_YardstickAgainstBullet)
    ->ArgNames({"cars", "ground"})
    ->ArgsProduct({{20, 50, 200}, {static_cast<int>(Ground::FlatGrid), static_cast<int>(Ground::GeneralMesh)}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
