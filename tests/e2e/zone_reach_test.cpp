// The sand job in the real race scene's yard. No stop in a finish zone leaves the player without
// a way on: every vehicle is parked at each corner and the middle of each zone of each level, and
// on its rim where only part of the body touches it, at a heading every 15 degrees. Where the
// zone takes the stop, its second completes, the player swings the crane with "Left" or "Right"
// until the sand button shows, and holding it picks at the pile or delivers into the dumper;
// where it does not, the vehicle stays free to drive on. The load on the crane is big enough to
// be seen from the chase camera, the dumper's sand lies on top of its container, and the dumper
// drives off nose first at the win.
#include <cmath>
#include <cstdlib>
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
#include "race/finish_trigger.h"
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
  bool inside = true;  // the vehicle's middle is on the zone's floor, not only part of its body
};

Vec3 flat(Vec3 v) {
  v.y = 0;
  return v;
}

// The four corners and the middle of a zone's floor, with the nose to the sand and broadside:
// the crane's mount sits ahead of or behind the vehicle's middle, so at the corners away from the
// sand, nose to or from it, the crane must reach farthest, and broadside in the middle it stands
// square to the load.
std::vector<Stop> hardestStopsIn(SceneObject& zone, const Vec3& sand, bool mountAhead) {
  const Vec3 half = zone.getComponent<BoxCollider>()->size * 0.5f;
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

// Every way a player can stop in a zone, a heading every 15 degrees at each of its corners and its
// middle, and at the rim beyond the edges away from the load where only part of the body is on
// the zone (0.8 m out, where even the narrowest vehicle still touches it at any heading, and
// almost half the body out). A vehicle stopped at the rim stands farthest from the load, as the
// tester's truck did. Headings are sampled unless `all`: every fourth, starting where `seed`
// says, so that the levels and vehicles between them still cover every heading at every point.
std::vector<Stop> everyStopIn(SceneObject& zone, const Vec3& sand, float halfLength, bool all, int seed) {
  const Vec3 half = zone.getComponent<BoxCollider>()->size * 0.5f;
  const Vec3 toSand = zone.transform().inverseTransformPoint(sand);
  // In the zone's own axes: the edge that faces away from the load most squarely, and the side
  // edge that faces away from it.
  const bool farAcrossX = std::abs(toSand.x) / half.x > std::abs(toSand.z) / half.z;
  const Vec3 awayX(toSand.x > 0 ? -1 : 1, 0, 0), awayZ(0, 0, toSand.z > 0 ? -1 : 1);
  const Vec3 farOut = farAcrossX ? awayX : awayZ, sideOut = farAcrossX ? awayZ : awayX;
  const Vec3 along = farAcrossX ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
  struct Point {
    Vec3 onFloor;  // in half sizes of the zone
    Vec3 out;      // beyond the edge, in metres
    std::string what;
  };
  std::vector<Point> points;
  for (float x : {-1.0f, 1.0f})
    for (float z : {-1.0f, 1.0f})
      points.push_back({Vec3(x, 0, z), Vec3(0), "corner (" + std::to_string(int(x)) + ", " + std::to_string(int(z)) + ")"});
  points.push_back({Vec3(0), Vec3(0), "middle"});
  for (float out : {0.8f, halfLength - 0.3f}) {
    const std::string by = " by " + std::to_string(int(out * 10) / 10) + "." + std::to_string(int(out * 10) % 10) + " m";
    for (float end : {-1.0f, 0.0f, 1.0f}) points.push_back({farOut + along * end, farOut * out, "beyond the far edge" + by});
    points.push_back({sideOut, sideOut * out, "beyond the side edge" + by});
  }
  std::vector<Stop> stops;
  for (std::size_t p = 0; p < points.size(); ++p) {
    Vec3 at = zone.transform().transformPoint(points[p].onFloor * half + points[p].out);
    at.y = 0.9f;
    const bool inside = points[p].out == Vec3(0);
    for (int h = 0; h < 24; ++h) {
      if (!all && (h + seed + int(p)) % 4 != 0) continue;
      const float yaw = h * 15.0f * math::kDegToRad;
      stops.push_back({at, Vec3(std::sin(yaw), 0, std::cos(yaw)), points[p].what + ", heading " + std::to_string(h * 15), inside});
    }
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
    for (SceneObject* o : car->descendants())
      if (o->name() == "Body") bodyBox = o->getComponent<BoxCollider>();
  }

  TouchButtonControl& control(const std::string& name) {
    return *scene->findByPath("HUD/CraneControls/" + name)->getComponent<TouchButtonControl>();
  }
  bool buttonShown() const { return sandButton->activeSelf(); }

  // Parks the vehicle at the stop and lets the zone's second run out; true once the zone has taken
  // the stop (the mission moved on, the vehicle stands frozen and the zone is off).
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
    // A player lets go when the button shows, and turns on if it goes again within a moment (it
    // may flash up as the load's collider is switched on while the hook is just short of it).
    while (frames < 360) {
      turn.pressFromPlayer();
      while (!buttonShown() && frames < 360) {
        fx.frames(1, kFrame);
        ++frames;
      }
      turn.releaseFromPlayer();
      fx.frames(12, kFrame);
      if (buttonShown()) break;
    }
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
  BoxCollider* bodyBox = nullptr;  // the vehicle's body, which the zone sees
  bool mountAhead = false;         // the crane stands ahead of the vehicle's middle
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

// Every heading at every corner, and the rim where only part of the body is on the zone: a stop
// the zone takes leads to the crane's pick or delivery, and one it does not take leaves the
// vehicle free to drive on, with the zone saying its load is out of reach. Every stop with the
// vehicle's middle on the zone is taken. WR_ZONE_REACH_ALL=1 runs every heading at every point
// for every level and vehicle; otherwise each runs a quarter of them, the rest falling to the
// others.
TEST(SandYard, EveryStopInEveryZoneLeadsToAPickAndADelivery) {
  const char* allEnv = std::getenv("WR_ZONE_REACH_ALL");
  const bool all = allEnv && std::string(allEnv) != "0";
  int taken = 0, refused = 0;
  for (int level = 1; level <= 4; ++level)
    for (int vehicle = 0; vehicle < kVehicles; ++vehicle) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", vehicle " << vehicle);
      SandYard r(level, vehicle);
      ASSERT_TRUE(r.zone[0] && r.zone[1] && r.sand[0] && r.sand[1] && r.reach && r.sandButton && r.bodyBox);
      ASSERT_TRUE(r.zone[0]->activeSelf());
      const float halfLength = r.bodyBox->size.z * 0.5f;
      const std::vector<Stop> stops[2] = {
          everyStopIn(*r.zone[0], r.sand[0]->transform().position(), halfLength, all, level + vehicle),
          everyStopIn(*r.zone[1], r.sand[1]->transform().position(), halfLength, all, level * 2 + vehicle + 1)};
      const Vec3 pileScale = r.sand[0]->transform().localScale();
      std::size_t next[2] = {0, 0};
      int slot = 0;
      // A pick at the pile, then a delivery at the dumper, from the next stop of each in turn.
      while (next[0] < stops[0].size() || next[1] < stops[1].size()) {
        // Once a zone's stops are all tried, its first one (taken, as all inside are) moves the job on.
        const Stop& s = next[slot] < stops[slot].size() ? stops[slot][next[slot]++] : stops[slot].front();
        SCOPED_TRACE((slot == 0 ? "pile zone, " : "dumper zone, ") + s.what);
        if (!r.stopAt(s, slot)) {
          ASSERT_FALSE(s.inside) << "the zone did not take a stop with the vehicle's middle on it";
          const FinishTrigger& zone = *r.zone[slot]->getComponent<FinishTrigger>();
          EXPECT_FALSE(r.body->isKinematic) << "a stop the zone did not take froze the vehicle";
          EXPECT_TRUE(r.zone[slot]->activeSelf());
          if (zone.activateFinishTimer) {
            EXPECT_TRUE(zone.outOfReach()) << "the zone waits without saying why";
          }
          ++refused;
          continue;
        }
        ASSERT_GE(r.swingToSand(slot), 0) << "the crane swung a full turn without touching the sand";
        ASSERT_TRUE(r.holdSand(slot == 1)) << "holding the sand button did not complete the step";
        EXPECT_TRUE(r.zone[1 - slot]->activeSelf());
        ++taken;
        if (slot == 1) {
          // Back to the first load, so that the race is never won in the middle of the checks, and
          // the pile as big as at the start: each pick takes from it, a race only three times.
          r.race->missionPart = 0;
          r.race->sandLoads = 0;
          r.sand[0]->transform().setLocalScale(pileScale);
        }
        slot = 1 - slot;
      }
    }
  RecordProperty("taken", taken);
  RecordProperty("refused", refused);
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
    const Stop s = hardestStopsIn(*r.zone[0], r.sand[0]->transform().position(), r.mountAhead).back();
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
    const Stop s = hardestStopsIn(*r.zone[0], r.sand[0]->transform().position(), r.mountAhead).back();
    ASSERT_TRUE(r.stopAt(s, 0));
    ASSERT_GE(r.swingToSand(0), 0);
    ASSERT_TRUE(r.holdSand(false));
    const Stop d = hardestStopsIn(*r.zone[1], r.sand[1]->transform().position(), r.mountAhead).back();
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
