// No vehicle leaves the site or a road through a solid wall. In the real race scene of each level,
// every vehicle is sent at its top speed square into every wall the level has, from both sides:
// the road barriers, fences and hoardings the level tool placed and the site's own barriers. The
// walls are taken from the scene (thin, upright, solid boxes that no body carries), so a wall
// added to a level is tested without anyone listing it. A thin fence is crossed in a single
// physics step at these speeds unless the vehicle's motion is swept.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game_components.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "race/race_controller.h"
#include "support/engine_fixture.h"
#include "traffic/car_prop_engine.h"
#include "vehicle/car_controller.h"

namespace wr {
namespace {

constexpr int kRace = 4;
constexpr int kVehicles = 5;
constexpr double kStep = 0.02;  // one physics step per frame

struct Wall {
  std::string name;
  Vec3 centre;   // world
  Vec3 normal;   // horizontal, across the wall's thin side
  float bottom;  // world height of its foot
  float thickness;
};

// A wall: an upright box, thin across and longer than it is thick, standing free of any body.
std::vector<Wall> wallsOf(Scene& scene) {
  std::vector<Wall> walls;
  for (BoxCollider* box : scene.findComponents<BoxCollider>()) {
    SceneObject& o = box->object();
    if (box->isTrigger || !o.activeInHierarchy() || o.getComponentInParent<RigidBody>()) continue;
    const Vec3 size = box->size * o.transform().lossyScale();
    const bool thinAlongX = size.x < size.z;
    const float thickness = thinAlongX ? size.x : size.z, length = thinAlongX ? size.z : size.x;
    if (size.y < 0.8f || thickness > 1.5f || length < 0.8f || length < 2 * thickness) continue;
    const Vec3 centre = o.transform().transformPoint(box->center);
    Vec3 normal = o.transform().rotation() * (thinAlongX ? Vec3(1, 0, 0) : Vec3(0, 0, 1));
    normal.y = 0;
    if (glm::length(normal) < 0.5f) continue;  // lying down: a ramp or a slab, not a wall
    walls.push_back({o.name(), centre, glm::normalize(normal), centre.y - size.y * 0.5f, thickness});
  }
  return walls;
}

class WallRun {
 public:
  WallRun(int level, int vehicle) {
    registerGameComponents();
    std::string error;
    EXPECT_TRUE(fx.engine().loadBuildOrder(error)) << error;
    fx.prefs().setInt("LevelChosen", level);
    fx.prefs().setInt("ActiveCar", vehicle);
    EXPECT_TRUE(fx.engine().loadSceneNow(kRace));
    fx.frames(1);
    scene = fx.engine().activeScene();
    race = scene->findComponent<RaceController>();
    race->startRaceCountDown = 1e6f;  // no time limit runs out
    // Traffic would wander into the runs, and a zone would hold a vehicle that came to rest in it.
    for (CarPropEngine* t : scene->findComponents<CarPropEngine>()) t->object().setActive(false);
    const std::string mission = "Mission" + std::to_string(level) + "/";
    for (const char* zone : {"FinishTrigger", "FinishTrigger2"})
      if (SceneObject* z = scene->findByPath(mission + zone)) z->setActive(false);
    car = race->playerCar();
    body = car->getComponent<RigidBody>();
    controller = car->getComponent<CarController>();
    const float perMetrePerSecond = controller->m_SpeedType == SpeedType::MPH ? 2.23694f : 3.6f;
    topSpeed = controller->MaxSpeed() / perMetrePerSecond;
  }

  // Sends the vehicle square at the wall from the side `side` (+1 or -1 along its normal), its nose
  // half a metre off; true when its middle is still on that side once the crash has played out.
  bool staysOnItsSide(const Wall& w, float side, std::string& what) {
    const Vec3 towards = -w.normal * side;
    const float startOff = w.thickness * 0.5f + halfLength() + 0.5f;
    Vec3 at = w.centre - towards * startOff;
    at.y = w.bottom + 0.9f;
    car->transform().setPosition(at);
    car->transform().setRotation(math::lookRotation(towards));
    body->setVelocity(towards * topSpeed);
    body->setAngularVelocity(Vec3(0));
    fx.frames(25, kStep);
    const float off = glm::dot(car->transform().position() - w.centre, w.normal) * side;
    what = w.name + (side > 0 ? " (+)" : " (-)") + ", ended " + std::to_string(off) + " m from its middle";
    return off > 0;
  }

  // Whether a vehicle can get to the wall from that side: nothing else solid stands in the lane
  // it drives along (another wall, a heap) nor where it starts. A side that faces a building or
  // its neighbour is no way out of the site. Rays go both ways, as one that starts inside a box
  // does not see it.
  bool laneClear(const Wall& w, float side) const {
    const Vec3 towards = -w.normal * side, across = glm::cross(math::kUp, towards);
    const float toFace = w.thickness * 0.5f + halfLength() * 2 + 3, lane = toFace - w.thickness - 0.3f;
    for (float x : {-1.2f, 0.0f, 1.2f})
      for (float up : {0.3f, 0.8f}) {
        Vec3 origin = w.centre - towards * toFace + across * x;
        origin.y = w.bottom + up;
        if (!clear(origin, towards, lane) || !clear(origin + towards * lane, -towards, lane)) return false;
      }
    return true;
  }

  // Nothing but the vehicle itself along the ray.
  bool clear(Vec3 origin, const Vec3& direction, float length) const {
    RaycastHit hit;
    while (length > 0 &&
           PhysicsWorld::of(*scene).raycast(origin, direction, hit, length, ~0u, QueryTriggers::Ignore)) {
      if (!partOfVehicle(hit.collider->object())) return false;
      origin = hit.point + direction * 0.01f;  // past the vehicle's own body
      length -= hit.distance + 0.01f;
    }
    return true;
  }

  bool partOfVehicle(const SceneObject& o) const {
    for (const SceneObject* p = &o; p; p = p->parent())
      if (p == car) return true;
    return false;
  }

  float halfLength() const {
    float half = 0;
    for (BoxCollider* b : car->getComponentsInChildren<BoxCollider>())
      if (!b->isTrigger) half = std::max(half, b->size.z * 0.5f);
    return half;
  }

  test::EngineFixture fx;
  Scene* scene = nullptr;
  RaceController* race = nullptr;
  SceneObject* car = nullptr;
  RigidBody* body = nullptr;
  CarController* controller = nullptr;
  float topSpeed = 0;
};

TEST(WallTunnelling, NoVehicleCrossesAWallOfAnyLevelAtTopSpeed) {
  for (int level = 1; level <= 4; ++level) {
    for (int vehicle = 0; vehicle < kVehicles; ++vehicle) {
      WallRun run(level, vehicle);
      const std::vector<Wall> walls = wallsOf(*run.scene);
      // The yard's own five barriers at least; the levels' streets need few barriers of their own.
      ASSERT_GE(walls.size(), 5u) << "level " << level << ": the walls were not found";
      int crossed = 0, runs = 0;
      for (const Wall& w : walls)
        for (float side : {1.0f, -1.0f}) {
          if (!run.laneClear(w, side)) continue;
          ++runs;
          std::string what;
          if (!run.staysOnItsSide(w, side, what) && ++crossed <= 5)
            ADD_FAILURE() << "level " << level << ", vehicle " << vehicle << " at " << run.topSpeed
                          << " m/s went through " << what;
        }
      std::printf("level %d, vehicle %d: %zu walls, %d runs at %.1f m/s, %d crossed\n", level, vehicle, walls.size(),
                  runs, run.topSpeed, crossed);
      EXPECT_EQ(crossed, 0) << "level " << level << ", vehicle " << vehicle << " of " << runs << " runs";
      // Most walls have an open side: a lane check that refused them all would prove nothing.
      EXPECT_GT(runs, int(walls.size())) << "level " << level << ", vehicle " << vehicle;
    }
  }
}

}  // namespace
}  // namespace wr
