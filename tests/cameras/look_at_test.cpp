// Cameras and markers that point at the dumper and at the active finish zone, or along the
// streets to the yard while the marker is short of it.
#include <string>

#include <gtest/gtest.h>

#include "cameras/camera_look_at.h"
#include "cameras/look_at_target.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

// Lets LookAtTarget and CameraLookAt run for a few frames and measures the angle between an
// object's forward direction and the line to what it should face. The marker finds the finish by
// itself and then follows its target pointer, while the camera finds the dumper without being
// given one.
float angleTo(const SceneObject& from, const SceneObject& to) {
  return math::angle(from.transform().forward(), to.transform().position() - from.transform().position());
}

TEST(LookAt, TheMarkerPointsAtTheFinishThenAtWhateverTheRaceSetsAndTheCameraAtTheDumper) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& finish = scene.createObject("FinishTrigger");
  finish.setTag("Finish");
  finish.transform().setPosition({20, 0, 5});
  SceneObject& other = scene.createObject("FinishTrigger2");
  other.transform().setPosition({-30, 0, -40});
  SceneObject& dumper = scene.createObject("SiteDumper");
  dumper.transform().setPosition({5, 2, 60});
  SceneObject& marker = scene.createObject("Marker");
  auto& look = marker.addComponent<LookAtTarget>();
  SceneObject& camera = scene.createObject("FollowTruckCamera");
  camera.transform().setPosition({0, 10, 0});
  camera.addComponent<CameraLookAt>();
  fx.frames(2);
  EXPECT_EQ(look.target, &finish);
  EXPECT_NEAR(angleTo(marker, finish), 0, 0.05);
  EXPECT_NEAR(angleTo(camera, dumper), 0, 0.05);

  // One target is swapped and the other moves, so a direction kept from the earlier frames would
  // fail for both.
  look.target = &other;
  dumper.transform().setPosition({-50, 0, 10});
  fx.frames(1);
  EXPECT_NEAR(angleTo(marker, other), 0, 0.05);
  EXPECT_NEAR(angleTo(camera, dumper), 0, 0.05);
}

// An L-shaped way: north 40 m, then east 40 m to the yard's mouth; the zone lies straight
// north-east of the start, across the block the streets go round.
TEST(LookAt, ShortOfTheYardTheMarkerPointsAlongTheStreetsAndFromItsEndAtTheZone) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& finish = scene.createObject("FinishTrigger");
  finish.setTag("Finish");
  finish.transform().setPosition({50, 2, 50});
  SceneObject& route = scene.createObject("PlayerRoute");
  const Vec3 points[] = {{0, 0, 0}, {0, 0, 40}, {40, 0, 40}};
  for (int i = 0; i < 3; ++i)
    scene.createObject("W" + std::to_string(i), &route).transform().setPosition(points[i]);
  SceneObject& marker = scene.createObject("Marker");
  marker.addComponent<LookAtTarget>();
  auto heading = [&] { return marker.transform().forward(); };

  marker.transform().setPosition({0, 2, 5});
  fx.frames(1);
  EXPECT_NEAR(math::angle(heading(), {0, 0, 1}), 0, 1) << "up the first street, not across the block";
  marker.transform().setPosition({0, 2, 38});
  fx.frames(1);
  EXPECT_GT(heading().x, 0.5f) << "round the corner";
  marker.transform().setPosition({39, 2, 40});
  fx.frames(1);
  EXPECT_NEAR(angleTo(marker, finish), 0, 0.05) << "at the route's end, the zone";
}

TEST(LookAt, NothingToLookAtLeavesThemAsTheyAre) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& marker = scene.createObject("Marker");
  marker.addComponent<LookAtTarget>();
  marker.addComponent<CameraLookAt>();
  fx.frames(3);
  // A new object faces kForward, so an angle of 0 shows that neither component has turned it.
  EXPECT_NEAR(math::angle(marker.transform().forward(), math::kForward), 0, 1e-4);
}

}  // namespace
}  // namespace wr
