// Water pressure and turning of the fire hose.
#include "e2e/race_flow_fixture.h"
#include "minigames/fire_hose_control.h"
#include "minigames/hose.h"
#include "platform/effects/particle_system.h"
#include "platform/input/touch_axis_control.h"
#include "platform/input/touch_button_control.h"

namespace wr::test {
namespace {

class HoseTest : public ::testing::Test {
 protected:
  HoseTest() {
    Scene& s = env.emptyScene();
    jet = &s.createObject("Jet").addComponent<ParticleSystem>();
    hose = &s.createObject("Water").addComponent<Hose>();
    hose->hoseWaterSystems = {jet};
    // At scale 1 the default frame is 1/60 s of game time, which the expected powers below are
    // worked out from.
    env.engine().setTimeScale(1);
  }
  EngineFixture env;
  // Both pointers are borrowed from the scene made in the constructor, so they hold only while
  // that scene stays loaded.
  ParticleSystem* jet = nullptr;
  Hose* hose = nullptr;
};

TEST_F(HoseTest, WaterStartsOnTheFourthHeldFrameAtSixtyFramesPerSecond) {
  hose->waterButtonControl = true;
  // Each held frame covers 5/60 of the gap to 20: 0 + 20/12 = 1.67, then 1.67 + 18.33/12 = 3.19.
  // The water is still off at 4.59 and on at 5.88.
  const float expected[] = {1.67f, 3.19f, 4.59f, 5.88f};
  for (int i = 0; i < 4; ++i) {
    env.frames(1);
    EXPECT_NEAR(hose->power(), expected[i], 0.01f) << i;
    EXPECT_FLOAT_EQ(jet->startSpeed, hose->power());
    EXPECT_EQ(jet->emissionEnabled, i == 3) << i;
  }
  hose->waterButtonControl = false;
  // The lambda ends the wait on the first dry frame, so the power read below is the one at
  // switch-off; 600 frames bound it to ten seconds.
  ASSERT_TRUE([&] {
    for (int i = 0; i < 600; ++i) {
      env.frames(1);
      if (!jet->emissionEnabled) return true;
    }
    return false;
  }());
  EXPECT_GT(hose->power(), 5.0f);  // falls towards the minimum, stops at 5.5
}

TEST_F(HoseTest, AFrameLongerThanTheApproachSetsThePowerAtOnce) {
  env.frames(1);
  hose->waterButtonControl = true;
  // The fraction 1.25 has to be capped at 1; uncapped, a step from 0 would reach 25.
  env.frames(1, 0.25);  // 0.25 s x 5 per second >= 1
  EXPECT_FLOAT_EQ(hose->power(), 20.0f);
}

TEST_F(HoseTest, TheHoseTurnsByTheSumOfBothAxisControlsEachFrame) {
  Scene& s = *env.engine().activeScene();
  auto& left = s.createObject("Left").addComponent<TouchAxisControl>();
  auto& right = s.createObject("Right").addComponent<TouchAxisControl>();
  auto& water = s.createObject("WaterButton").addComponent<TouchButtonControl>();
  SceneObject& stand = s.createObject("Hose");
  auto& control = stand.addComponent<FireHoseControl>();
  control.waterParticles = &hose->object();
  control.body = &s.createObject("Reel", &stand);
  env.frames(1);
  struct Case {
    float left, right, perFrame;
  } cases[] = {{0, 0, 0}, {-1, 0, -1}, {-1, 1, 0}, {0, 1, 1}};
  for (auto c : cases) {
    left.value = c.left;
    right.value = c.right;
    const float before = math::eulerAngles(stand.transform().localRotation()).y;
    env.frames(3);
    EXPECT_NEAR(math::deltaAngle(before, stand.transform().localEulerAngles().y), 3 * c.perFrame, 1e-3) << c.left << " " << c.right;
  }
  water.pressFromPlayer();
  env.frames(1);
  EXPECT_TRUE(hose->waterButtonControl);
}

}  // namespace
}  // namespace wr::test
