// Cameras and markers that point at the dumper and at the active finish zone.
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
