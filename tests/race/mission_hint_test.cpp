// The step hint over the crane's panel: what it says in each phase of the sand mission, and that
// the real HUD's hint follows the race it is in.
#include <utility>

#include <gtest/gtest.h>

#include "e2e/race_flow_fixture.h"
#include "platform/ui/image.h"
#include "race/crane_job.h"
#include "race/finish_trigger.h"
#include "race/mission_hint.h"

namespace wr::test {
namespace {

TEST(MissionHintText, FollowsThePhaseTheZoneAndTheSandButton) {
  struct Case {
    bool racing;
    int part;
    bool inZone, stepDone, sandShown, refuelNext;
    const char* hint;
    const char* craneTitle;
  } cases[] = {
      {false, 0, false, false, false, false, "", "CRANE"},  // countdown, or the race is decided
      {false, 3, true, false, true, false, "", "CRANE"},
      {true, 0, false, false, false, false, "Drive to the green zone", "CRANE"},
      {true, 0, true, false, false, false, "Stop in the zone", "CRANE"},
      // The first time at the pile the crane's title says which button turns which way.
      {true, 1, false, false, false, false, "Turn the crane to the sand", "< anticlockwise   clockwise >"},
      {true, 1, false, false, true, false, "Hold SAND", "CRANE"},
      {true, 1, false, true, false, false, "Carry the sand to the dumper", "CRANE"},  // picked: on to the dumper
      {true, 1, true, true, false, false, "Stop in the zone", "CRANE"},
      {true, 2, false, false, false, false, "Turn the crane to the dumper", "CRANE"},
      {true, 2, false, false, true, false, "Hold SAND", "CRANE"},
      {true, 2, false, true, false, false, "Drive to the green zone", "CRANE"},  // delivered: back to the pile
      {true, 3, false, false, false, false, "Turn the crane to the sand", "CRANE"},  // told once only
      {true, 5, false, true, false, false, "Carry the sand to the dumper", "CRANE"},
      {true, 6, false, false, false, false, "Turn the crane to the dumper", "CRANE"},
      {false, 6, false, true, false, true, "Then refuel the excavator", "CRANE"},  // the third load is in
  };
  for (const Case& c : cases) {
    MissionHint::Situation s;
    s.racing = c.racing;
    s.missionPart = c.part;
    s.zoneEntered = c.inZone;
    s.stepDone = c.stepDone;
    s.sandButtonShown = c.sandShown;
    s.refuelNext = c.refuelNext;
    EXPECT_EQ(MissionHint::HintFor(s), c.hint)
        << "racing " << c.racing << " phase " << c.part << " zone " << c.inZone << " done " << c.stepDone
        << " sand " << c.sandShown;
    EXPECT_EQ(MissionHint::CraneTitleFor(s), c.craneTitle) << "phase " << c.part << " sand " << c.sandShown;
  }
  // A stop the crane cannot work from: the zone's second waits, and the hint names the load.
  for (auto [part, hint] : {std::pair{0, "Stop closer to the sand"}, std::pair{1, "Stop closer to the dumper"},
                            std::pair{4, "Stop closer to the sand"}}) {
    MissionHint::Situation s;
    s.racing = true;
    s.missionPart = part;
    s.zoneEntered = true;
    s.stepDone = part != 0;  // the step at the last stop is done: on to the next zone
    s.outOfReach = true;
    EXPECT_EQ(MissionHint::HintFor(s), hint) << "phase " << part;
  }
}

class MissionHintInRace : public RaceFlowFixture {};

// The crane as the hint reads it, set by the test.
struct FakeCrane : Component, CraneJob {
  bool picked = false, delivered = false, buttonUp = false;
  bool sandPickedThisCycle() const override { return picked; }
  bool sandDeliveredThisCycle() const override { return delivered; }
  void clearPick() override { picked = false; }
  void clearDelivery() override { delivered = false; }
  float pickTimer() const override { return 2; }
  bool sandButtonShown() const override { return buttonUp; }
  bool canReach(const SceneObject&) const override { return true; }
};

// "Hold SAND" lasts exactly as long as the button: the crane swung off the pile takes it away.
TEST_F(MissionHintInRace, HoldSandGoesWithTheSandButton) {
  startRace(1);
  runToStart();
  FakeCrane& crane = scene().createObject("Crane").addComponent<FakeCrane>();
  race().missionPart = 1;
  const struct {
    bool buttonUp, picked;
    const char* hint;
  } steps[] = {{true, false, "Hold SAND"},
               {false, false, "Turn the crane to the sand"},
               {true, false, "Hold SAND"},
               {false, true, "Carry the sand to the dumper"}};
  for (auto step : steps) {
    crane.buttonUp = step.buttonUp;
    crane.picked = step.picked;
    frames(1);
    EXPECT_EQ(text("HUD/MissionHint"), step.hint) << "button " << step.buttonUp << " picked " << step.picked;
  }
}

TEST_F(MissionHintInRace, SpeaksOnlyWhileTheRaceRunsAndReadsTheActiveZone) {
  startRace(1);
  frames(2);
  Image* plate = at("HUD/MissionHint")->getComponent<Image>();
  EXPECT_EQ(text("HUD/MissionHint"), "");
  EXPECT_FALSE(plate->isEnabled());
  runToStart();
  frames(1);
  EXPECT_EQ(text("HUD/MissionHint"), "Drive to the green zone");
  EXPECT_TRUE(plate->isEnabled());
  race().zone(0)->activateFinishTimer = true;
  frames(1);
  EXPECT_EQ(text("HUD/MissionHint"), "Stop in the zone");
  race().zone(0)->activateFinishTimer = false;
  race().missionPart = 1;
  frames(1);
  EXPECT_EQ(text("HUD/MissionHint"), "Turn the crane to the sand");
  race().EndRace();
  frames(1);
  EXPECT_EQ(text("HUD/MissionHint"), "");
  EXPECT_FALSE(plate->isEnabled());
}

// With the third load the hint says what follows; the crane's plate leaves for the fly-over and
// stays away through the refuelling.
TEST_F(MissionHintInRace, TheThirdLoadAnnouncesTheRefuellingAndTheCranePlateLeaves) {
  startRace(1);
  runToStart();
  frames(1);
  EXPECT_TRUE(at("HUD/CraneControls")->activeSelf());
  deliverThreeLoads();
  frames(1);
  EXPECT_EQ(text("HUD/MissionHint"), "Then refuel the excavator");
  EXPECT_FALSE(at("HUD/CraneControls")->activeSelf()) << "during the fly-over";
  ASSERT_TRUE(runUntil([&] { return at("HUD/ContinueMiniGameButton")->activeInHierarchy(); }, 10));
  tap("HUD/ContinueMiniGameButton");
  frames(2);
  EXPECT_TRUE(race().isMiniGameActive());
  EXPECT_EQ(text("HUD/MissionHint"), "");
  EXPECT_FALSE(at("HUD/CraneControls")->activeSelf()) << "during the refuelling";
  ASSERT_TRUE(runUntil([&] { return endPanelShown(); }, 20));
  EXPECT_EQ(text("HUD/MissionHint"), "") << "said once, not again on the end panel";
}

}  // namespace
}  // namespace wr::test
