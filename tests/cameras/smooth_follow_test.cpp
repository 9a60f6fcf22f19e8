// The chase camera: the short way round, the fixed distance, the eased height and heading, and
// the time scale it resets when it finds its target.
#include <cmath>

#include <gtest/gtest.h>

#include "cameras/smooth_follow.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

struct Chase {
  test::EngineFixture fx;
  SceneObject* target = nullptr;
  SceneObject* camera = nullptr;
  Chase(float targetHeading, float cameraHeading) {
    Scene& scene = fx.emptyScene();
    target = &scene.createObject("Truck");
    target->setTag("Target");
    target->transform().setPosition({10, 2, 30});
    target->transform().setEulerAngles({0, targetHeading, 0});
    camera = &scene.createObject("Camera");
    // Behind the target along its own heading, looking at it.
    const Vec3 back = math::angleAxis(cameraHeading, math::kUp) * math::kForward;
    camera->transform().setPosition(target->transform().position() - back * 17.0f + Vec3(0, 1, 0));
    camera->transform().setEulerAngles({0, cameraHeading, 0});
    camera->addComponent<SmoothFollow>();
  }
  float heading() const { return camera->transform().eulerAngles().y; }
  float horizontalDistance() const {
    Vec3 d = target->transform().position() - camera->transform().position();
    d.y = 0;
    return glm::length(d);
  }
};

TEST(SmoothFollow, TurnsTheShortWayFrom5To355Degrees) {
  Chase c(355, 5);
  const double dt = 1.0 / 60;
  c.fx.engine().frame(dt);
  // The first frame turns by -10 x 4 x dt, not +350 x 4 x dt.
  EXPECT_NEAR(math::deltaAngle(5, c.heading()), -10 * 4 * dt, 1e-2);
}

TEST(SmoothFollow, KeepsItsDistanceAndSettlesOnTheTargetsHeightAndHeading) {
  Chase c(120, 60);
  for (int i = 0; i < 600; ++i) {
    c.fx.engine().frame(1.0 / 60);
    ASSERT_NEAR(c.horizontalDistance(), 17, 1e-3) << "frame " << i;
  }
  EXPECT_NEAR(c.heading(), 120, 0.5);
  EXPECT_NEAR(c.camera->transform().position().y, 2 + 5, 0.05);
  // It looks at the target.
  const Vec3 toTarget = glm::normalize(c.target->transform().position() - c.camera->transform().position());
  EXPECT_NEAR(math::angle(c.camera->transform().forward(), toTarget), 0, 0.1);
}

TEST(SmoothFollow, FollowsATargetThatMoves) {
  Chase c(0, 0);
  for (int i = 0; i < 120; ++i) {
    c.target->transform().translate({0, 0, 0.2f}, Space::World);
    c.fx.engine().frame(1.0 / 60);
  }
  EXPECT_NEAR(c.horizontalDistance(), 17, 1e-3);
  EXPECT_LT(c.camera->transform().position().z, c.target->transform().position().z);
}

TEST(SmoothFollow, ResetsTheTimeScaleAtBeginOnlyWhenItFindsItsTarget) {
  for (bool withTarget : {true, false}) {
    test::EngineFixture fx;
    Scene& scene = fx.emptyScene();
    if (withTarget) scene.createObject("Truck").setTag("Target");
    fx.engine().setTimeScale(0.02f);
    auto& follow = scene.createObject("Camera").addComponent<SmoothFollow>();
    fx.frames(2);
    EXPECT_FLOAT_EQ(fx.engine().time().timeScale, withTarget ? 1.0f : 0.02f) << withTarget;
    EXPECT_EQ(follow.followed() != nullptr, withTarget);
  }
}

TEST(SmoothFollow, FindsATargetThatAppearsLater) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  auto& follow = scene.createObject("Camera").addComponent<SmoothFollow>();
  fx.frames(2);
  SceneObject& late = scene.createObject("Truck");
  late.setTag("Target");
  fx.frames(1);
  EXPECT_EQ(follow.followed(), &late.transform());
}

}  // namespace
}  // namespace wr
