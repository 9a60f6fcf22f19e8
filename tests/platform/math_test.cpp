#include "platform/math.h"

#include <gtest/gtest.h>

namespace wr {
namespace {

TEST(Math, EulerAnglesRoundTripInTheEnginesOrder) {
  const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {80, 270, 5}, {350, 45, 180}, {0, 359, 0}};
  for (const Vec3& e : cases) {
    const Vec3 back = math::eulerAngles(math::euler(e));
    const Quat a = math::euler(e), b = math::euler(back);
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
  }
  // Z first, then X, then Y: a yaw of 90 turns forward (+Z) to the right (+X).
  const Vec3 f = math::euler(0, 90, 0) * math::kForward;
  EXPECT_NEAR(f.x, 1, 1e-6);
  EXPECT_NEAR(f.z, 0, 1e-6);
  // Pitch then yaw: rotate the pitched forward vector about world Y.
  const Vec3 g = math::euler(90, 90, 0) * math::kForward;  // pitch 90 points down (-Y)
  EXPECT_NEAR(g.y, -1, 1e-6);
  const Vec3 r = math::euler(0, 90, 90) * math::kUp;  // roll moves up to -X, then yaw takes -X to +Z
  EXPECT_NEAR(r.z, 1, 1e-6);
}

TEST(Math, RoundsHalvesToEven) {
  const std::pair<float, int> cases[] = {{37.5f, 38}, {36.5f, 36}, {37.4f, 37}, {89.5f, 90}, {88.5f, 88}, {-0.5f, 0}, {2.5f, 2}};
  for (auto [v, want] : cases) EXPECT_EQ(math::roundHalfToEvenInt(v), want) << v;
}

TEST(Math, AngleHelpers) {
  EXPECT_FLOAT_EQ(math::deltaAngle(5, 355), -10);
  EXPECT_FLOAT_EQ(math::deltaAngle(355, 5), 10);
  EXPECT_FLOAT_EQ(math::deltaAngle(0, 180), 180);
  EXPECT_FLOAT_EQ(math::lerpAngle(5, 355, 0.5f), 0);
  EXPECT_FLOAT_EQ(math::angle({0, 0, 1}, {1, 0, 0}), 90);
  EXPECT_FLOAT_EQ(math::angle({0, 0, 0}, {1, 0, 0}), 0);
  EXPECT_FLOAT_EQ(math::lerp(0, 10, 2), 10);
  EXPECT_FLOAT_EQ(math::inverseLerp(2, 2, 5), 0);
  EXPECT_FLOAT_EQ(math::inverseLerp(0.2f, 0.4f, 0.3f), 0.5f);
}

TEST(Math, LookRotationPointsForwardAndKeepsUp) {
  const Quat q = math::lookRotation({1, 0, 1});
  const Vec3 f = q * math::kForward, u = q * math::kUp;
  EXPECT_NEAR(f.x, std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(u.y, 1, 1e-5);
  EXPECT_NEAR(math::eulerAngles(q).y, 45, 1e-3);
  const Quat straightUp = math::lookRotation({0, 1, 0});
  EXPECT_NEAR((straightUp * math::kForward).y, 1, 1e-5);
}

}  // namespace
}  // namespace wr
