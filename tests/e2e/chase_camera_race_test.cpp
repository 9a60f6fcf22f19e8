// The chase camera in real races: the autopilot plays each level (the default vehicle, with the
// level's traffic and scenery) and, in every frame in which the chase view is on and the vehicle
// is in the yard, the camera stands inside the yard's walls too (or in the road's mouth between
// its side barriers, which no wall closes). The autopilot backs out of zones, so each race also
// has the camera looking back for a while and ahead again when it drives on.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "cameras/smooth_follow.h"
#include "platform/physics/box_collider.h"
#include "platform/scene.h"
#include "race/race_controller.h"
#include "support/autopilot_race.h"

namespace wr::test {
namespace {

struct Area {
  float x0 = 0, x1 = 0, z0 = 0, z1 = 0;
  bool holds(const Vec3& p, float margin = 0) const {
    return p.x > x0 + margin && p.x < x1 - margin && p.z > z0 + margin && p.z < z1 - margin;
  }
};

// The ground of the object named `name` (the yard, the road), from its box.
Area groundOf(Scene& scene, const char* name) {
  SceneObject* o = scene.find(name);
  const BoxCollider* box = o ? o->getComponent<BoxCollider>() : nullptr;
  if (!box) {
    ADD_FAILURE() << "no " << name;
    return {};
  }
  const Vec3 p = o->transform().position() + box->center;
  const Vec3 half = 0.5f * box->size;
  return {p.x - half.x, p.x + half.x, p.z - half.z, p.z + half.z};
}

class ChaseCameraRace : public ::testing::TestWithParam<int> {};

TEST_P(ChaseCameraRace, TheCameraStaysInsideTheYardsWallsAndLooksBackWhileReversing) {
  AutopilotRace race(GetParam(), 0);
  ASSERT_TRUE(race.started()) << race.error();
  race.frame();
  Scene& scene = *race.engine().activeScene();
  const Area yard = groundOf(scene, "Yard");
  const Area road = groundOf(scene, "Road");
  SmoothFollow* camera = nullptr;  // the race's chase camera, off while another camera shows
  for (SceneObject* o : scene.allObjects())
    if (auto* follow = o->getComponent<SmoothFollow>()) camera = follow;
  ASSERT_NE(camera, nullptr);

  int inYard = 0, outside = 0, lookingBack = 0, turnsBack = 0, turnsAhead = 0;
  bool wasBack = false;
  std::string firstOutside;
  while (race.engine().time().realTime < 200 && !(race.race() && race.race()->raceCompleted)) {
    race.frame();
    if (!camera->object().activeInHierarchy() || !camera->followed()) continue;
    const Vec3 vehicle = camera->followed()->position();
    const Vec3 at = camera->transform().position();
    if (camera->looksBack() != wasBack) ++(camera->looksBack() ? turnsBack : turnsAhead);
    wasBack = camera->looksBack();
    lookingBack += wasBack;
    // A metre in from the walls: the vehicle's middle cannot be nearer them.
    if (!yard.holds(vehicle, 1)) continue;
    ++inYard;
    const bool inRoadMouth = at.x > road.x0 && at.x < road.x1 && at.z <= yard.z0;
    if (!yard.holds(at) && !inRoadMouth) {
      if (outside++ == 0)
        firstOutside = "at t=" + std::to_string(race.engine().time().realTime) + " camera (" + std::to_string(at.x) +
                       ", " + std::to_string(at.z) + ") vehicle (" + std::to_string(vehicle.x) + ", " +
                       std::to_string(vehicle.z) + ")";
    }
  }
  ASSERT_TRUE(race.race() && race.race()->raceCompleted);
  EXPECT_GT(inYard, 60 * 20) << "the race spends most of its time in the yard";
  EXPECT_EQ(outside, 0) << "frames with the camera beyond the walls, first " << firstOutside;
  // The autopilot backs out of a zone more than once in every race (three times on level 1).
  EXPECT_GE(turnsBack, 2);
  EXPECT_GE(turnsAhead, 2);
  EXPECT_GT(lookingBack, 60) << "frames";
}

INSTANTIATE_TEST_SUITE_P(Levels, ChaseCameraRace, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace wr::test
