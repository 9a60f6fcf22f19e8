// The sand job in the real race scene's yard. The crane reaches its sand from wherever a vehicle
// stops in a finish zone: every vehicle is parked at each corner and at the middle of each zone
// of each level, turned the way that is hardest for its crane there. The zone's second completes, the player
// swings the crane with "Left" or "Right" until the sand button shows, and holding it picks at
// the pile and delivers into the dumper. A stop from which the crane reaches nothing would leave
// the player frozen in place for the rest of the race. The load on the crane is big enough to
// be seen from the chase camera, the dumper's sand lies on top of its container, and the dumper
// drives off nose first at the win.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game_components.h"
#include "minigames/crane_control.h"
#include "platform/input/touch_button_control.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "race/race_controller.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

constexpr int kRace = 4;
constexpr int kVehicles = 5;  // garage order: crane truck, fire truck, pickup, dump truck, service van
constexpr double kFrame = 1.0 / 60.0;  // a player's frame: the crane turns a degree in each
constexpr double kWait = 0.1;          // longer frames where only time has to pass

// Where a vehicle stops: a point of the zone's floor and the way its nose points.
struct Stop {
  Vec3 at;
  Vec3 facing;
  std::string what;
};

// The four corners and the middle of a zone's floor. The crane's mount sits ahead of or behind
// the vehicle's middle, so the heading decides how far it is from the sand: at the corners away
// from the sand the vehicle stands with the mount farthest from it, where the crane must reach
// farthest; at the corners near the sand with the mount nearest, where the boom may swing over
// it; in the middle broadside.
std::vector<Stop> stopsIn(SceneObject& zone, const Vec3& sand, bool mountAhead) {
  const Vec3 half = zone.getComponent<BoxCollider>()->size * 0.5f;
  auto flat = [](Vec3 v) {
    v.y = 0;
    return v;
  };
  const float middle = glm::length(flat(sand - zone.transform().position()));
  std::vector<Stop> stops;
  const float corners[5][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}, {0, 0}};
  for (const auto& c : corners) {
    Vec3 at = zone.transform().transformPoint(Vec3(c[0] * half.x, 0, c[1] * half.z));
    at.y = 0.9f;
    const Vec3 toSand = glm::normalize(flat(sand - at));
    if (c[0] == 0) {
      stops.push_back({at, glm::cross(math::kUp, toSand), "middle, broadside to the sand"});
      continue;
    }
    const bool far = glm::length(flat(sand - at)) > middle;
    const std::string where = "corner (" + std::to_string(int(c[0])) + ", " + std::to_string(int(c[1])) + ")";
    // The mount is farthest from the sand with the nose to it when it sits behind the middle.
    const bool noseToSand = far != mountAhead;
    stops.push_back({at, noseToSand ? toSand : -toSand,
                     where + (far ? " away from" : " near") + " the sand, nose " + (noseToSand ? "to it" : "away")});
  }
  return stops;
}

// Yaw from the pivot to `from`, then to `to`, in degrees (-180..180].
float yawBetween(const Vec3& pivot, const Vec3& from, const Vec3& to) {
  const float a = std::atan2(from.x - pivot.x, from.z - pivot.z), b = std::atan2(to.x - pivot.x, to.z - pivot.z);
  float d = (b - a) * math::kRadToDeg;
  while (d > 180) d -= 360;
  while (d <= -180) d += 360;
  return d;
}

class SandYard {
 public:
  SandYard(int level, int vehicle) {
    registerGameComponents();
    std::string error;
    EXPECT_TRUE(fx.engine().loadBuildOrder(error)) << error;
    fx.prefs().setInt("LevelChosen", level);
    fx.prefs().setInt("ActiveCar", vehicle);
    EXPECT_TRUE(fx.engine().loadSceneNow(kRace));
    fx.frames(1);
    scene = fx.engine().activeScene();
    race = scene->findComponent<RaceController>();
    // The countdown is held, so that no time limit runs out while the crane works. The level's
    // roads, scenery and traffic lie outside the yard, which is all these checks need.
    race->startRaceCountDown = 1e6f;
    const std::string mission = "Mission" + std::to_string(level) + "/";
    for (const char* place : {"Level1Yard", "Level2Town", "Level3Quarry", "Level4River"})
      if (SceneObject* o = scene->findByPath(mission + place)) o->setActive(false);
    zone[0] = scene->findByPath(mission + "FinishTrigger");
    zone[1] = scene->findByPath(mission + "FinishTrigger2");
    sand[0] = scene->findByPath(mission + "MainSand");
    sand[1] = scene->findByPath(mission + "SiteDumper/SandContainer");
    car = race->playerCar();
    body = car->getComponent<RigidBody>();
    crane = car->getComponent<CraneControl>();
    for (SceneObject* o : car->descendants())
      if (o->name() == "CraneReach") reach = o;
    sandButton = scene->findByPath("HUD/CraneControls/SandButton");
    mountAhead = car->transform().inverseTransformPoint(crane->body->transform().position()).z > 0;
    dumper = scene->findByPath(mission + "SiteDumper");
  }

  TouchButtonControl& control(const std::string& name) {
    return *scene->findByPath("HUD/CraneControls/" + name)->getComponent<TouchButtonControl>();
  }
  bool buttonShown() const { return sandButton->activeSelf(); }

  // Parks the vehicle at the stop and lets the zone's second run out; true once it is stopped.
  bool stopAt(const Stop& s, int slot) {
    car->transform().setPosition(s.at);
    car->transform().setRotation(math::lookRotation(s.facing));
    body->setVelocity(Vec3(0));
    body->setAngularVelocity(Vec3(0));
    const int part = race->missionPart;
    for (int i = 0; i < 20 && race->missionPart == part; ++i) fx.frames(1, kWait);
    return race->missionPart == part + 1 && body->isKinematic && !zone[slot]->activeSelf();
  }

  // Swings the crane the way that brings it round to the sand, as a player does, until the sand
  // button shows; the frames it took, or -1 after a full turn without it.
  int swingToSand(int slot) {
    const Vec3 pivot = crane->body->transform().position();
    const float off = yawBetween(pivot, reach->transform().position(), sand[slot]->transform().position());
    // Which way "Right" turns the crane: one frame of it tells.
    control("Right").pressFromPlayer();
    fx.frames(1, kFrame);
    control("Right").releaseFromPlayer();
    const float after = yawBetween(pivot, reach->transform().position(), sand[slot]->transform().position());
    TouchButtonControl& turn = control(std::abs(after) < std::abs(off) ? "Right" : "Left");
    int frames = 1;
    turn.pressFromPlayer();
    while (!buttonShown() && frames < 360) {
      fx.frames(1, kFrame);
      ++frames;
    }
    turn.releaseFromPlayer();
    return buttonShown() ? frames : -1;
  }

  // Holds the sand button for up to three seconds of game time; true when the step completed.
  bool holdSand(bool delivering) {
    control("SandButton").pressFromPlayer();
    bool& done = delivering ? crane->sandDelivered : crane->sandPicked;
    for (int i = 0; i < 25 && !done; ++i) fx.frames(1, kWait);
    control("SandButton").releaseFromPlayer();
    // The race controller's sequence switches the zones and lets the vehicle go.
    for (int i = 0; i < 5 && body->isKinematic; ++i) fx.frames(1, kWait);
    return done && !body->isKinematic;
  }

  test::EngineFixture fx;
  Scene* scene = nullptr;
  RaceController* race = nullptr;
  SceneObject* zone[2] = {};
  SceneObject* sand[2] = {};
  SceneObject* car = nullptr;
  RigidBody* body = nullptr;
  CraneControl* crane = nullptr;
  SceneObject* reach = nullptr;
  SceneObject* sandButton = nullptr;
  SceneObject* dumper = nullptr;
  bool mountAhead = false;  // the crane stands ahead of the vehicle's middle
};

// The drawn height of an object's primitive on a 720-pixel-high screen, seen by `camera`.
float pixelsHigh(const Camera& camera, const SceneObject& o) {
  const MeshRenderer* mesh = o.getComponent<MeshRenderer>();
  const Transform& t = o.transform();
  const Vec3 centre = t.transformPoint(mesh->offset);
  const float half = mesh->size.y * t.lossyScale().y * 0.5f;
  const Mat4 viewProjection = camera.projectionMatrix(1280.0f / 720.0f) * camera.viewMatrix();
  auto screenY = [&](const Vec3& p) {
    const Vec4 clip = viewProjection * Vec4(p, 1);
    return (clip.y / clip.w * 0.5f + 0.5f) * 720.0f;
  };
  const Vec3 up = camera.transform().up();
  return std::abs(screenY(centre + up * half) - screenY(centre - up * half));
}

TEST(SandYard, EveryStopInEveryZoneLeadsToAPickAndADelivery) {
  for (int level = 1; level <= 4; ++level)
    for (int vehicle = 0; vehicle < kVehicles; ++vehicle) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", vehicle " << vehicle);
      SandYard r(level, vehicle);
      ASSERT_TRUE(r.zone[0] && r.zone[1] && r.sand[0] && r.sand[1] && r.reach && r.sandButton);
      ASSERT_TRUE(r.zone[0]->activeSelf());
      const std::vector<Stop> atPile = stopsIn(*r.zone[0], r.sand[0]->transform().position(), r.mountAhead);
      const std::vector<Stop> atDumper = stopsIn(*r.zone[1], r.sand[1]->transform().position(), r.mountAhead);
      for (std::size_t i = 0; i < atPile.size(); ++i) {
        // A pick at the pile, then a delivery at the dumper: one load's round.
        for (int slot : {0, 1}) {
          const Stop& s = slot == 0 ? atPile[i] : atDumper[i];
          SCOPED_TRACE((slot == 0 ? "pile zone, " : "dumper zone, ") + s.what);
          ASSERT_TRUE(r.stopAt(s, slot)) << "the zone did not stop the vehicle";
          ASSERT_GE(r.swingToSand(slot), 0) << "the crane swung a full turn without touching the sand";
          ASSERT_TRUE(r.holdSand(slot == 1)) << "holding the sand button did not complete the step";
          EXPECT_TRUE(r.zone[1 - slot]->activeSelf());
        }
        // Back to the first load, so that the race is never won in the middle of the checks.
        r.race->missionPart = 0;
        r.race->sandLoads = 0;
      }
    }
}

// From the chase camera behind the vehicle the full load reads as a load of sand, not a speck,
// while the empty hook carries next to nothing.
TEST(SandYard, TheLoadOnTheCraneIsSeenFromTheChaseCamera) {
  for (int vehicle = 0; vehicle < kVehicles; ++vehicle) {
    SCOPED_TRACE(testing::Message() << "vehicle " << vehicle);
    SandYard r(1, vehicle);
    // The chase camera takes over from the overview when the race starts.
    r.race->startRaceCountDown = 0.1f;
    r.fx.frames(10, kFrame);
    ASSERT_TRUE(r.race->startClock);
    const Camera* chase = r.scene->findByPath("MainCamera")->getComponent<Camera>();
    ASSERT_TRUE(chase && r.crane->craneSand);
    const Stop s = stopsIn(*r.zone[0], r.sand[0]->transform().position(), r.mountAhead).back();
    ASSERT_TRUE(r.stopAt(s, 0));
    ASSERT_GE(r.swingToSand(0), 0);
    const float empty = pixelsHigh(*chase, *r.crane->craneSand);
    ASSERT_TRUE(r.holdSand(false));
    const float full = pixelsHigh(*chase, *r.crane->craneSand);
    EXPECT_GT(full, 30) << "the load is " << full << " pixels high";
    EXPECT_LT(empty, full / 3);
  }
}

// The sand poured into the dumper shows above its container's walls from the first load on,
// on the levels where it heaps up and on those where it spreads.
TEST(SandYard, TheDumpersSandLiesOnTopOfItsContainer) {
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    SandYard r(level, 0);
    SceneObject* container = r.scene->findByPath("Mission" + std::to_string(level) + "/SiteDumper/SandContainer");
    SceneObject* sand = r.scene->findByPath("Mission" + std::to_string(level) + "/SiteDumper/TruckSand");
    ASSERT_TRUE(container && sand);
    auto topOf = [](const SceneObject& o, float side) {
      const MeshRenderer* mesh = o.getComponent<MeshRenderer>();
      return o.transform().transformPoint(mesh->offset + Vec3(0, side * mesh->size.y * 0.5f, 0)).y;
    };
    const float wall = topOf(*container, 1);
    EXPECT_GE(topOf(*sand, -1), wall - 0.01f) << "the sand sinks into the container";
    const Stop s = stopsIn(*r.zone[0], r.sand[0]->transform().position(), r.mountAhead).back();
    ASSERT_TRUE(r.stopAt(s, 0));
    ASSERT_GE(r.swingToSand(0), 0);
    ASSERT_TRUE(r.holdSand(false));
    const Stop d = stopsIn(*r.zone[1], r.sand[1]->transform().position(), r.mountAhead).back();
    ASSERT_TRUE(r.stopAt(d, 1));
    ASSERT_GE(r.swingToSand(1), 0);
    ASSERT_TRUE(r.holdSand(true));
    EXPECT_GT(topOf(*sand, 1) - wall, 0.15f) << "one load is not seen above the walls";
  }
}

// The race's third load sends the dumper off along the world's x axis; its nose leads.
TEST(SandYard, TheDumperDrivesOffNoseFirstAtTheWin) {
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    SandYard r(level, 0);
    ASSERT_TRUE(r.dumper);
    const Vec3 start = r.dumper->transform().position();
    for (int load = 0; load < 3; ++load) {
      r.race->sandDelivered = true;
      r.fx.frames(2, kFrame);
    }
    ASSERT_TRUE(r.race->raceWon);
    r.fx.frames(60, kFrame);
    const Vec3 moved = r.dumper->transform().position() - start;
    ASSERT_GT(glm::length(moved), 1.0f);
    EXPECT_GT(glm::dot(glm::normalize(moved), r.dumper->transform().forward()), 0.99f);
  }
}

}  // namespace
}  // namespace wr
