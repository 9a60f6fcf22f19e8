#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/matrix_transform.hpp>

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

// A transform keeps its world values between changes: each change above it, of any kind, must
// make the kept values of the whole chain below it stale, even when they were just read.
TEST(Transform, KeptWorldValuesFollowEveryChangeAboveThem) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& top = scene.createObject("Top");
  SceneObject& middle = scene.createObject("Middle", &top);
  SceneObject& leaf = scene.createObject("Leaf", &middle);
  SceneObject& other = scene.createObject("Other");
  other.transform().setPosition({-5, 1, 2});
  other.transform().setEulerAngles({10, 0, 0});
  top.transform().setPosition({1, 2, 3});
  middle.transform().setLocalPosition({0, 1, 4});
  leaf.transform().setLocalPosition({2, 0, 0});
  leaf.transform().setLocalEulerAngles({0, 0, 30});

  // The world values worked out from the local ones up the chain, nothing kept.
  auto expectCurrent = [&](const char* after) {
    Mat4 m(1);
    Quat q(1, 0, 0, 0);
    Vec3 s(1);
    std::vector<const Transform*> chain;
    for (const SceneObject* o = &leaf; o; o = o->parent()) chain.insert(chain.begin(), &o->transform());
    for (const Transform* t : chain) {
      m = m * glm::translate(Mat4(1), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
          glm::scale(Mat4(1), t->localScale());
      q = q * t->localRotation();
      s = s * t->localScale();
    }
    const Transform& t = leaf.transform();
    expectNear(t.position(), Vec3(m[3]), after);
    expectNear(t.forward(), q * math::kForward, after);
    expectNear(t.lossyScale(), s, after);
    expectNear(t.transformPoint({0, 1, 0}), Vec3(m * Vec4(0, 1, 0, 1)), after);
    expectNear(t.inverseTransformPoint({3, 3, 3}), Vec3(glm::inverse(m) * Vec4(3, 3, 3, 1)), after);
    for (int c = 0; c < 4; ++c) expectNear(Vec3(t.localToWorldMatrix()[c]), Vec3(m[c]), after);
  };

  const std::pair<const char*, std::function<void()>> changes[] = {
      {"the top moved", [&] { top.transform().setPosition({4, 0, -1}); }},
      {"the top turned", [&] { top.transform().setEulerAngles({0, 90, 0}); }},
      {"the top scaled", [&] { top.transform().setLocalScale({2, 1, 3}); }},
      {"the middle turned on its own axes", [&] { middle.transform().rotate({0, 0, 45}, Space::Self); }},
      {"the middle translated", [&] { middle.transform().translate({0, 0, 1}, Space::Self); }},
      {"the leaf moved itself", [&] { leaf.transform().setLocalPosition({0, 3, 0}); }},
      {"the middle moved under another parent", [&] { middle.setParent(&other); }},
      {"the old top moved after the middle left it", [&] { top.transform().setPosition({9, 9, 9}); }},
      {"the new top moved", [&] { other.transform().setPosition({0, -2, 0}); }},
      {"the middle back at the top of its own chain", [&] { middle.setParent(nullptr); }},
  };
  expectCurrent("before any change");
  for (const auto& [what, change] : changes) {
    change();
    expectCurrent(what);
  }
}

}  // namespace
}  // namespace wr
