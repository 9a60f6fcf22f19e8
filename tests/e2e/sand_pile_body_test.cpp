// The sand pile is solid where it is drawn. In the real race scene of each level, the crane truck is
// sent at the pile from the finish zone's side and from two sides across, at a brisk site speed: it
// stops against the pile or climbs its flank, but its middle never comes out on the far side, and no
// skid trail it lays runs through the drawn sand. The same runs with the pile's body switched off go
// straight through, so the runs show that the body is what stops the vehicle.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "game/game_components.h"
#include "minigames/crane_control.h"
#include "platform/effects/wheel_effects.h"
#include "platform/input/touch_button_control.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_renderer.h"
#include "race/race_controller.h"
#include "support/engine_fixture.h"
#include "traffic/car_prop_engine.h"
#include "vehicle/car_controller.h"

namespace wr {
namespace {

constexpr int kRace = 4;
constexpr double kStep = 0.02;
constexpr float kSpeed = 14;  // m/s, about 50 km/h: faster than a player drives in the site

class PileRun {
 public:
  explicit PileRun(int level) {
    registerGameComponents();
    std::string error;
    EXPECT_TRUE(fx.engine().loadBuildOrder(error)) << error;
    fx.prefs().setInt("LevelChosen", level);
    fx.prefs().setInt("ActiveCar", 0);
    EXPECT_TRUE(fx.engine().loadSceneNow(kRace));
    fx.frames(1);
    scene = fx.engine().activeScene();
    race = scene->findComponent<RaceController>();
    race->startRaceCountDown = 1e6f;
    for (CarPropEngine* t : scene->findComponents<CarPropEngine>()) t->object().setActive(false);
    const std::string mission = "Mission" + std::to_string(level) + "/";
    pile = scene->findByPath(mission + "MainSand");
    zone = scene->findByPath(mission + "FinishTrigger");
    // A zone would hold a vehicle that came to rest in it.
    for (const char* z : {"FinishTrigger", "FinishTrigger2"})
      if (SceneObject* o = scene->findByPath(mission + z)) o->setActive(false);
    car = race->playerCar();
    body = car->getComponent<RigidBody>();
    // The controls on, with no input: the wheels roll free and their slip lays the trails.
    car->getComponent<CarController>()->controlsEnabled = true;
  }

  MeshCollider* pileBody() const {
    for (SceneObject* o : pile->descendants())
      if (auto* mesh = o->getComponent<MeshCollider>()) return mesh;
    return nullptr;
  }

  // How far the vehicle's middle ends past the pile's middle, along the way it was sent (negative:
  // it stayed on its own side); `throughSand` counts skid-trail points inside the drawn sand. A
  // vehicle sent broadside slides on its tyres and lays trails all the way.
  float send(const Vec3& towards, bool broadside, int& throughSand) {
    const Vec3 middle = pile->transform().position();
    Vec3 at = middle - towards * 9.0f;
    at.y = 0.9f;
    car->transform().setPosition(at);
    car->transform().setRotation(math::lookRotation(broadside ? glm::cross(math::kUp, towards) : towards));
    body->setVelocity(towards * kSpeed);
    body->setAngularVelocity(Vec3(0));
    fx.frames(100, kStep);
    const MeshRenderer* drawn = pile->getComponent<MeshRenderer>();
    // A little inside the drawn surface: the body's flat faces sit just within it.
    const Vec3 half = drawn->size * pile->transform().lossyScale() * 0.5f * 0.9f;
    throughSand = 0;
    for (WheelEffects* w : car->getComponentsInChildren<WheelEffects>())
      for (const auto& trail : w->trails())
        for (const Vec3& p : trail.points) {
          const Vec3 d = (p - middle) / half;
          if (glm::dot(d, d) < 1) ++throughSand;
        }
    Vec3 off = car->transform().position() - middle;
    off.y = 0;
    return glm::dot(off, towards);
  }

  // The height of the solid pile's top, found by a ray from above its middle.
  float solidTop() const {
    RaycastHit hit;
    const Vec3 above = pile->transform().position() + Vec3(0, 10, 0);
    if (!PhysicsWorld::of(*scene).raycast(above, -math::kUp, hit, 20, ~0u, QueryTriggers::Ignore)) return -1;
    return hit.point.y;
  }

  test::EngineFixture fx;
  Scene* scene = nullptr;
  RaceController* race = nullptr;
  SceneObject* pile = nullptr;
  SceneObject* zone = nullptr;
  SceneObject* car = nullptr;
  RigidBody* body = nullptr;
};

Vec3 flat(Vec3 v) {
  v.y = 0;
  return glm::normalize(v);
}

TEST(SandPile, NoVehicleDrivesThroughThePileOfAnyLevel) {
  for (int level = 1; level <= 4; ++level) {
    PileRun run(level);
    ASSERT_NE(run.pile, nullptr);
    ASSERT_NE(run.zone, nullptr);
    MeshCollider* solid = run.pileBody();
    ASSERT_NE(solid, nullptr) << "level " << level << ": the pile has no solid body";
    const Vec3 fromZone = flat(run.pile->transform().position() - run.zone->transform().position());
    const Vec3 across = glm::cross(math::kUp, fromZone);
    const struct {
      Vec3 towards;
      bool broadside;
      const char* what;
    } ways[] = {{fromZone, false, "from the zone"},
                {fromZone, true, "from the zone, sliding broadside"},
                {across, false, "across"},
                {-across, true, "across the other way, sliding broadside"}};
    for (const auto& way : ways) {
      int throughSand = 0;
      const float past = run.send(way.towards, way.broadside, throughSand);
      EXPECT_LT(past, 0) << "level " << level << ", " << way.what << ": ended " << past << " m past the pile's middle";
      EXPECT_EQ(throughSand, 0) << "level " << level << ", " << way.what << ": skid marks through the sand";
    }
    solid->setEnabled(false);
    int throughSand = 0;
    EXPECT_GT(run.send(fromZone, true, throughSand), 2.5f) << "level " << level << ": the pile stopped it without its body";
    EXPECT_GT(throughSand, 0) << "level " << level << ": without its body the trail should run under the sand";
  }
}

// Each pick takes sand off the pile; its solid body shrinks with the drawn sand, so that nothing
// rests on a rim of invisible sand.
TEST(SandPile, ItsBodyShrinksWithThePileAtEachPick) {
  PileRun run(1);
  auto* crane = run.scene->findComponent<CraneControl>();
  ASSERT_NE(crane, nullptr);
  const auto drawnTop = [&] {
    const Transform& t = run.pile->transform();
    return t.position().y + run.pile->getComponent<MeshRenderer>()->size.y * 0.5f * t.lossyScale().y;
  };
  EXPECT_NEAR(run.solidTop(), drawnTop(), 0.01f);
  run.race->missionPart = 1;
  crane->triggerEnter(*run.pile->getComponent<CapsuleCollider>());
  auto& button = *run.scene->findByPath("HUD/CraneControls/SandButton")->getComponent<TouchButtonControl>();
  button.pressFromPlayer();
  for (int i = 0; i < 200 && !crane->sandPicked; ++i) run.fx.frames(1, kStep);
  ASSERT_TRUE(crane->sandPicked);
  run.fx.frames(1, kStep);
  ASSERT_LT(run.pile->transform().lossyScale().y, 0.99f) << "the pick took no sand off the pile";
  EXPECT_NEAR(run.solidTop(), drawnTop(), 0.01f);
}

}  // namespace
}  // namespace wr
