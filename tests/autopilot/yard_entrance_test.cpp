// The autopilot's yard entrance: found from the barriers and the zones whichever way the yard
// faces, and the aim it gives a vehicle that has not yet gone in.
#include <gtest/gtest.h>

#include <cmath>

#include "autopilot/yard_entrance.h"

namespace wr::test {
namespace {

Vec3 heading(float degrees) {
  const float a = degrees * math::kDegToRad;
  return {std::sin(a), 0, std::cos(a)};
}

TEST(YardEntrance, LeadsIntoTheYardWhicheverWayItFaces) {
  struct Case {
    float yardHeading;     // degrees from +Z towards +X
    bool barriersSwapped;  // which barrier the scene calls left does not matter
  } cases[] = {{0, false}, {180, false}, {90, false}, {270, true}, {30, true}, {-135, false}};
  const Vec3 gate{10, 1, 50};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yardHeading);
    const Vec3 in = heading(c.yardHeading), along{in.z, 0, -in.x};
    Vec3 left = gate - along * 19.0f, right = gate + along * 19.0f;
    if (c.barriersSwapped) std::swap(left, right);
    const Vec3 zone = gate + in * 25.0f + along * 8.0f;
    const YardEntrance yard = YardEntrance::between(left, right, zone);
    ASSERT_TRUE(yard.known);
    EXPECT_NEAR(glm::dot(yard.inward, in), 1, 1e-5f);

    // Outside, off to one side and aiming wide of the gap: kept to the gap and past it.
    const Vec3 outside = gate - in * 30.0f + along * 12.0f;
    const Vec3 aim = yard.throughGap(outside, zone, outside + in * 5.0f + along * 10.0f);
    EXPECT_LE(std::abs(glm::dot(aim - gate, along)), 3.5f + 1e-3f);
    EXPECT_GE(glm::dot(aim - gate, in), 6 - 1e-3f);
    EXPECT_FLOAT_EQ(aim.y, gate.y) << "the height is the one it was given";
    EXPECT_TRUE(yard.shortOf(outside, 2));

    // Inside already, or heading for a zone outside the yard: the aim stands.
    const Vec3 inside = gate + in * 5.0f, wide = inside + along * 15.0f;
    EXPECT_LT(glm::length(yard.throughGap(inside, zone, wide) - wide), 1e-4f);
    EXPECT_FALSE(yard.shortOf(inside, 2));
    const Vec3 zoneOutside = gate - in * 20.0f;
    EXPECT_LT(glm::length(yard.throughGap(outside, zoneOutside, wide) - wide), 1e-4f);
  }
}

TEST(YardEntrance, IsUnknownWithoutAWayInToTell) {
  const Vec3 left{-19, 1, 50}, right{19, 1, 50}, aim{30, 1, 20}, outside{12, 1, 20};
  for (const YardEntrance& yard : {YardEntrance::between(left, right, {4, 1, 50}),  // zones on the barriers' line
                                   YardEntrance::between(left, left, {0, 1, 80})}) {  // one barrier twice
    EXPECT_FALSE(yard.known);
    EXPECT_FALSE(yard.shortOf(outside, 2));
    EXPECT_EQ(yard.throughGap(outside, {0, 1, 80}, aim), aim);
  }
}

}  // namespace
}  // namespace wr::test
