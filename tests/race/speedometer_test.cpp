// The speedometer shows the vehicle's speed in km/h while the player drives.
#include <gtest/gtest.h>

#include "e2e/race_flow_fixture.h"
#include "platform/physics/rigid_body.h"
#include "race/speedometer.h"

namespace wr::test {
namespace {

TEST(SpeedometerLabel, IsTheSpeedInWholeKilometresPerHour) {
  // Metres per second times 3.6, rounded to the nearest whole number: 0.1 gives 0.36 and shows 0,
  // 0.15 gives 0.54 and shows 1. The sign is dropped, so reversing at 5 m/s reads 18.
  const std::pair<float, const char*> cases[] = {
      {0, "0 km/h"}, {10, "36 km/h"}, {27.7778f, "100 km/h"}, {-5, "18 km/h"}, {0.1f, "0 km/h"}, {0.15f, "1 km/h"}};
  for (auto [metresPerSecond, label] : cases) EXPECT_EQ(Speedometer::SpeedLabel(metresPerSecond), label) << metresPerSecond;
}

class SpeedometerInRace : public RaceFlowFixture {};

TEST_F(SpeedometerInRace, ReadsTheVehiclesSpeedWhileTheRaceRunsAndHidesWhenItIsDecided) {
  prefs().setInt("LevelChosen", 1);
  ASSERT_TRUE(engine().loadSceneNow("RaceWithCar"));
  frames(2);
  auto* group = at("HUD/Speedometer")->getComponent<CanvasGroup>();
  EXPECT_EQ(group->alpha, 0) << "hidden with the steering controls before the countdown reaches 8";
  runToStart();
  auto* body = race().playerCar()->getComponent<RigidBody>();
  body->setVelocity({0, 0, 10});  // 10 m/s is 36 km/h
  engine().frame(1.0 / 60);
  EXPECT_EQ(group->alpha, 1);
  // The expected label comes from the body's velocity after the frame, since that frame may
  // already have changed the 10 m/s set above.
  EXPECT_EQ(text("HUD/Speedometer/SpeedText"), Speedometer::SpeedLabel(glm::length(body->velocity())));
  const std::string shown = text("HUD/Speedometer/SpeedText");
  // Guards against both sides agreeing on a wrong speed: 35 still allows a drop to about 9.6 m/s
  // within the frame.
  EXPECT_TRUE(shown == "36 km/h" || shown == "35 km/h") << shown;
  race().EndRace();
  frames(1);
  EXPECT_EQ(group->alpha, 0);
}

}  // namespace
}  // namespace wr::test
