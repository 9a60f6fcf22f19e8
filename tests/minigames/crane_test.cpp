// The crane on the real HUD's "Left", "Right" and "SandButton" controls.
#include "e2e/race_flow_fixture.h"
#include "minigames/crane_control.h"
#include "platform/audio/audio_source.h"
#include "platform/input/touch_button_control.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/sphere_collider.h"

namespace wr::test {
namespace {

class CraneTest : public RaceFlowFixture {
 protected:
  void SetUp() override {
    startRace(1);
    Scene& s = scene();
    SceneObject& pile = s.createObject("MainSand");
    pile.setTag("MainSand");
    pileCollider = &pile.addComponent<CapsuleCollider>();
    s.createObject("TruckSand");
    SceneObject& container = s.createObject("SandContainer");
    container.setTag("TruckSand");
    containerCollider = &container.addComponent<CapsuleCollider>();
    SceneObject& rig = s.createObject("Crane");
    rig.addComponent<AudioSource>();
    crane = &rig.addComponent<CraneControl>();
    crane->body = &s.createObject("CraneBody", &rig);
    crane->craneSand = &s.createObject("CraneSand", crane->body);
    frames(1);
  }
  TouchButtonControl& control(const std::string& name) { return *at("HUD/CraneControls/" + name)->getComponent<TouchButtonControl>(); }
  // Holds the sand button for `seconds` of game time (0.02 s per frame at the race's scale).
  void hold(double seconds) {
    control("SandButton").pressFromPlayer();
    frames(static_cast<int>(std::lround(seconds / 0.02)));
    control("SandButton").releaseFromPlayer();
  }

  CraneControl* crane = nullptr;
  CapsuleCollider* pileCollider = nullptr;
  CapsuleCollider* containerCollider = nullptr;
};

TEST_F(CraneTest, TheSandButtonAppearsOnContactAndHidesWhenTheCraneLeaves) {
  EXPECT_FALSE(at("HUD/CraneControls/SandButton")->activeSelf());
  crane->triggerEnter(*pileCollider);
  EXPECT_TRUE(at("HUD/CraneControls/SandButton")->activeSelf());
  race().missionPart = 1;
  control("SandButton").pressFromPlayer();
  frames(10);
  const float timer = crane->pickTimer();
  crane->triggerExit(*pileCollider);  // while held: hidden, and the timer keeps its value
  EXPECT_FALSE(at("HUD/CraneControls/SandButton")->activeSelf());
  frames(5);
  EXPECT_FLOAT_EQ(crane->pickTimer(), timer);
}

TEST_F(CraneTest, HoldsAddUpToAPickThatSwitchesToTheDumper) {
  crane->triggerEnter(*pileCollider);
  race().missionPart = 1;
  const Vec3 before = crane->craneSand->transform().localScale();
  hold(1.5);
  EXPECT_FALSE(crane->sandPicked);
  EXPECT_NEAR(crane->craneSand->transform().localScale().x - before.x, 1.5 / 7.5, 0.01);
  crane->triggerEnter(*pileCollider);
  control("SandButton").pressFromPlayer();  // and never let go
  frames(26);
  EXPECT_TRUE(crane->sandPicked);
  EXPECT_FLOAT_EQ(crane->pickTimer(), 2.0f);
  EXPECT_FALSE(pileCollider->isEnabled());
  EXPECT_FALSE(at("HUD/CraneControls/SandButton")->activeSelf());
  EXPECT_FALSE(control("SandButton").isPressed());
  // Held on through the switch to the dumper: the hidden button let go of the press, so the
  // delivery waits for a new one.
  race().missionPart = 2;
  crane->triggerEnter(*containerCollider);
  frames(10);
  EXPECT_FLOAT_EQ(crane->pickTimer(), 2.0f);
  // The race controller's sequence, run on the crane, opens the dumper's zone.
  frames(1);
  EXPECT_TRUE(scene().findByPath("Mission1/FinishTrigger2")->activeSelf());
  EXPECT_FALSE(scene().findByPath("Mission1/FinishTrigger")->activeSelf());
}

// Float rounding must not cost a frame: two seconds of game time are exactly so many frames.
TEST_F(CraneTest, APickAndADeliveryCompleteOnTheFrameThatMakesUpTwoSeconds) {
  struct Case {
    double realFrame;  // at the race's time scale of 1.2
    int firstHold, secondHold;
  } cases[] = {{1.0 / 60, 75, 25}, {1.0 / 60, 100, 0}, {1.0 / 30, 30, 20}, {1.0 / 120, 150, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.realFrame << " s frames, " << c.firstHold << " + " << c.secondHold);
    for (int part : {1, 2}) {
      race().missionPart = part;
      race().sandLoads = 0;  // each case is one load: the third would win the race and take the crane away
      crane->sandPicked = crane->sandDelivered = false;
      bool& done = part == 1 ? crane->sandPicked : crane->sandDelivered;
      crane->triggerEnter(part == 1 ? *pileCollider : *containerCollider);
      ASSERT_FLOAT_EQ(crane->pickTimer(), 2.0f);
      auto held = [&](int n) {
        control("SandButton").pressFromPlayer();
        for (int i = 0; i < n - 1; ++i) {
          frames(1, c.realFrame);
          ASSERT_FALSE(done) << "early, " << i + 1 << " frames into a hold of " << n;
        }
        frames(1, c.realFrame);
      };
      held(c.firstHold);
      if (c.secondHold > 0) {
        ASSERT_FALSE(done);
        control("SandButton").releaseFromPlayer();
        frames(3, c.realFrame);
        held(c.secondHold);
      }
      EXPECT_TRUE(done) << "phase " << part;
      control("SandButton").releaseFromPlayer();
      pileCollider->setEnabled(true);
      containerCollider->setEnabled(true);
    }
  }
}

TEST_F(CraneTest, ADeliveryCountsTheLoadAndGrowsTheDumpersSandByLevel) {
  struct Case {
    int level;
    Vec3 growthPerSecond;
  } cases[] = {{1, Vec3(1 / 15.0f)}, {2, Vec3(1 / 65.0f, 1 / 130.0f, 1 / 65.0f)}, {0, Vec3(0)}};
  int delivered = 0;
  for (auto c : cases) {
    SCOPED_TRACE(c.level);
    race().currentLevel = c.level;
    race().missionPart = 2;
    crane->sandDelivered = false;
    SceneObject* sand = scene().find("TruckSand");
    const Vec3 before = sand->transform().localScale();
    crane->triggerEnter(*containerCollider);
    hold(1.0);
    const Vec3 grown = sand->transform().localScale() - before;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(grown[i], c.growthPerSecond[i], 0.002) << i;
    crane->triggerEnter(*containerCollider);
    hold(1.02);
    ASSERT_TRUE(crane->sandDelivered);
    ++delivered;
    EXPECT_EQ(text("HUD/JobDonePercent"), "Job done: " + std::to_string(delivered) + "/3");
    EXPECT_FALSE(containerCollider->isEnabled());
    containerCollider->setEnabled(true);
  }
  EXPECT_EQ(crane->loadsDelivered(), 3);
}

TEST_F(CraneTest, TheButtonDoesNothingOutsideTheCranePhasesButTheCraneStillTurns) {
  for (int part : {0, 7}) {
    race().missionPart = part;
    crane->triggerEnter(*pileCollider);
    hold(2.5);
    EXPECT_FALSE(crane->sandPicked);
    EXPECT_FLOAT_EQ(crane->pickTimer(), 2.0f);
  }
  // 50 degrees a second of game time, whatever the frame rate: a degree a frame at 60 frames a
  // second, three at 20.
  control("Left").pressFromPlayer();
  frames(10);
  frames(10, 1.0 / 20);
  control("Left").releaseFromPlayer();
  EXPECT_NEAR(crane->body->transform().localEulerAngles().y, 320.0f, 0.01f);
  control("Right").pressFromPlayer();
  frames(5);
  EXPECT_NEAR(crane->body->transform().localEulerAngles().y, 325.0f, 0.01f);
}

// The timer is set back only when a step completes: held with the step already done, it runs
// down, and the next step completes in its first pressed frame.
TEST_F(CraneTest, AHoldWithTheStepAlreadyDoneShortensTheNextStep) {
  crane->triggerEnter(*pileCollider);
  race().missionPart = 1;
  crane->sandPicked = true;
  hold(2.5);
  EXPECT_LT(crane->pickTimer(), 0.0f);
  crane->sandPicked = false;
  crane->triggerEnter(*pileCollider);
  control("SandButton").pressFromPlayer();
  frames(1);
  EXPECT_TRUE(crane->sandPicked);
}

}  // namespace
}  // namespace wr::test
