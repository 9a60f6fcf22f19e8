// The step hint over the crane's panel: what it says in each phase of the sand mission, and that
// the real HUD's hint follows the race it is in.
#include <utility>

#include <gtest/gtest.h>

#include "e2e/race_flow_fixture.h"
#include "platform/ui/image.h"
#include "race/finish_trigger.h"
#include "race/mission_hint.h"

namespace wr::test {
namespace {

TEST(MissionHintText, FollowsThePhaseTheZoneAndTheSandButton) {
  struct Case {
    bool racing;
    int part;
    bool inZone, stepDone, sandShown;
    const char* hint;
  } cases[] = {
      {false, 0, false, false, false, ""},  // countdown, or the race is decided
      {false, 3, true, false, true, ""},
      {true, 0, false, false, false, "Drive to the green zone"},
      {true, 0, true, false, false, "Stop in the zone"},
      {true, 1, false, false, false, "Turn the crane to the sand"},
      {true, 1, false, false, true, "Hold SAND"},
      {true, 1, false, true, false, "Drive to the green zone"},  // picked: on to the dumper
      {true, 1, true, true, false, "Stop in the zone"},
      {true, 2, false, false, false, "Turn the crane to the dumper"},
      {true, 2, false, false, true, "Hold SAND"},
      {true, 4, false, true, false, "Drive to the green zone"},  // delivered: back to the pile
      {true, 5, false, false, true, "Hold SAND"},
      {true, 6, false, false, false, "Turn the crane to the dumper"},
  };
  for (const Case& c : cases) {
    MissionHint::Situation s;
    s.racing = c.racing;
    s.missionPart = c.part;
    s.zoneEntered = c.inZone;
    s.stepDone = c.stepDone;
    s.sandButtonShown = c.sandShown;
    EXPECT_EQ(MissionHint::HintFor(s), c.hint)
        << "racing " << c.racing << " phase " << c.part << " zone " << c.inZone << " done " << c.stepDone
        << " sand " << c.sandShown;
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

}  // namespace
}  // namespace wr::test
