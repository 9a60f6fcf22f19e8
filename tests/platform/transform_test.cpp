/*
 * Checks how a transform turns local poses into world poses and back, and how it moves and turns
 * in its own or in world axes. The first test hangs a child under a moved, yawed and doubled
 * parent and reads the child through both sets of coordinates. The second works on a single root
 * object, where each step starts from the pose the previous one left, so the order of the calls
 * matters.
 */
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace wr {
namespace {

void expectNear(const Vec3& a, const Vec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

TEST(Transform, ChildPoseFollowsARotatedScaledParent) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& parent = scene.createObject("Parent");
  SceneObject& child = scene.createObject("Child", &parent);
  parent.transform().setPosition({10, 0, 0});
  parent.transform().setEulerAngles({0, 90, 0});
  parent.transform().setLocalScale({2, 2, 2});
  child.transform().setLocalPosition({0, 0, 1});
  expectNear(child.transform().position(), {12, 0, 0}, "local forward of a yawed parent is world right");
  expectNear(child.transform().forward(), {1, 0, 0}, "forward axis");
  child.transform().setPosition({10, 4, 0});
  expectNear(child.transform().localPosition(), {0, 2, 0}, "world to local undoes the scale");
  // The offset from the parent is (0, 0, 6). Undoing the 90 degree yaw makes it (-6, 0, 0), and
  // undoing the scale of 2 halves that to -3.
  expectNear(parent.transform().inverseTransformPoint({10, 0, 6}), {-3, 0, 0}, "inverse transform point");
  EXPECT_EQ(child.path(), "Parent/Child");
  child.setParent(nullptr);
  expectNear(child.transform().position(), {10, 4, 0}, "re-parenting keeps the world pose");
}

TEST(Transform, RotateInOwnOrWorldAxesLookAtAndTranslate) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  Transform& t = scene.createObject("T").transform();
  t.setEulerAngles({0, 0, 90});  // rolled: own up now points to world -X
  t.rotate({0, 90, 0}, Space::Self);
  expectNear(t.forward(), {0, 1, 0}, "yaw about the rolled up axis turns forward to world up");
  // Back to the same roll, so that the axis space is the one difference between the two yaws.
  t.setEulerAngles({0, 0, 90});
  t.rotate({0, 90, 0}, Space::World);
  expectNear(t.forward(), {1, 0, 0}, "yaw about world up");
  t.setPosition({0, 0, 0});
  t.lookAt(Vec3(0, 0, -5));
  expectNear(t.forward(), {0, 0, -1}, "look at");
  EXPECT_NEAR(t.eulerAngles().y, 180, 1e-3);
  t.translate({0, 0, 2}, Space::Self);
  expectNear(t.position(), {0, 0, -2}, "translate along own forward");
  t.translate({0, 0, 2}, Space::World);
  expectNear(t.position(), {0, 0, 0}, "translate in world axes");
}

}  // namespace
}  // namespace wr
