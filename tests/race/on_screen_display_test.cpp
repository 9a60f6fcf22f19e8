// The in-race display on the real HUD: steering method, countdown, time-limit label, panel.
#include <vector>

#include "e2e/race_flow_fixture.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "race/mission_settings.h"

namespace wr::test {
namespace {

// Checks what the in-race display shows from the loading of the race to the end panel, reading the
// texts and canvas groups of the real HUD. Some tests let whole frames run so that the race drives
// the display; others set a value or call a display method directly and read the result at once.
// The steering group held in controlsGroup links them: it is chosen from the stored method, hidden
// early in the countdown, shown by the start and hidden again by the end panel.
class OnScreenDisplayTest : public RaceFlowFixture {};

TEST_F(OnScreenDisplayTest, TheStoredSteeringMethodShowsOnlyItsControls) {
  struct Case {
    int stored;
    bool wheel;
  } cases[] = {{0, true}, {1, false}, {7, false}};
  for (auto c : cases) {
    SCOPED_TRACE(c.stored);
    // Stored before startRace because the method is picked as the race loads. In these rows 0
    // gives the wheel, while 1 and the stray 7 give the arrows.
    prefs().setInt("ControlsSelected", c.stored);
    startRace(1);
    frames(1);
    EXPECT_EQ(at("HUD/WheelControl")->activeInHierarchy(), c.wheel);
    EXPECT_EQ(at("HUD/ArrowControl")->activeInHierarchy(), !c.wheel);
    CanvasGroup* shown = at(c.wheel ? "HUD/WheelControl" : "HUD/ArrowControl")->getComponent<CanvasGroup>();
    EXPECT_EQ(osd().controlsGroup, shown);
    // The game controller must hold the same group as the display, since pausing blocks the
    // steering through controlButtons.
    EXPECT_EQ(game().controlButtons, shown);
    EXPECT_FLOAT_EQ(shown->alpha, 0.0f);  // until 8 seconds before the start
  }
}

TEST_F(OnScreenDisplayTest, TheCountdownBeepsOnceEachOnThreeTwoOneAndGoComesBeforeTheStart) {
  startRace(1);
  frames(1);
  EXPECT_EQ(text("HUD/MissionText"), race().mission()->missionText);
  std::vector<std::string> shown;
  int beeps = 0;
  bool wasPlaying = false;
  bool goBeforeStart = false;
  bool controlsShownAt8 = true;
  while (!race().startClock) {
    frames(1);
    const std::string label = text("HUD/CountDownText");
    // A label stays up for many frames, so it is recorded only when it differs from the last one;
    // the blank text before the count is skipped.
    if (!label.empty() && (shown.empty() || shown.back() != label)) shown.push_back(label);
    // The flag is read through the component registry, where write returns the field's current
    // value. Renaming the field there breaks this lookup.
    const auto* f = ComponentRegistry::global().find(std::type_index(typeid(OnScreenDisplay)))->findField("soundPlaying");
    const bool now = f->write(osd()).get<bool>();
    // Only the change from silent to playing counts, so a beep lasting several frames is one beep.
    if (now && !wasPlaying) ++beeps;
    wasPlaying = now;
    if (label == "go!") goBeforeStart = true;
    // The 0.05 s above the 8-second mark leaves room for the frame on which the controls appear; a
    // frame is about 0.02 s of game time.
    if (race().startRaceCountDown > 8.05f && osd().controlsGroup->alpha != 0) controlsShownAt8 = false;
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "go!"}));
  EXPECT_EQ(beeps, 3);
  EXPECT_TRUE(goBeforeStart);
  EXPECT_TRUE(controlsShownAt8);
  EXPECT_FLOAT_EQ(osd().controlsGroup->alpha, 1.0f);
  EXPECT_EQ(text("HUD/TimeLimitTitle"), "Time Limit");
  // One second of game time after "go!" the job counter replaces the countdown.
  ASSERT_TRUE(runUntil([&] { return text("HUD/CountDownText").empty(); }, 2));
  EXPECT_EQ(text("HUD/JobDonePercent"), "Job Done: 0/3");
}

TEST_F(OnScreenDisplayTest, TheTimeLimitLabelRoundsHalvesToEven) {
  startRace(1);
  runToStart();
  struct Case {
    float left;
    const char* label;
  } cases[] = {{89.5f, "90"}, {88.5f, "88"}, {88.6f, "89"}};
  for (auto c : cases) {
    race().timeLimit = c.left;
    // Ticks the display alone. A full engine frame would also run the race clock, and 89.5 would
    // drop to about 89.48 and show 89 instead of 90.
    osd().frameTick();
    EXPECT_EQ(text("HUD/TimeLimitText"), c.label) << c.left;
  }
}

TEST_F(OnScreenDisplayTest, TheEndPanelTakesOverFromTheSteeringControls) {
  startRace(1);
  runToStart();
  // The display is called directly, so the race itself has not ended; with no win recorded the
  // title reads "You Failed!".
  osd().EndRaceGameOver();
  osd().ShowCreditsEarned(5000, 3700, 200, 8900);
  EXPECT_TRUE(endPanelShown());
  EXPECT_TRUE(at("HUD/EndPanel")->getComponent<CanvasGroup>()->interactable);
  // Both settings matter: alpha only hides the group, and interactable is what stops it from
  // responding.
  EXPECT_FALSE(osd().controlsGroup->interactable);
  EXPECT_FLOAT_EQ(osd().controlsGroup->alpha, 0.0f);
  EXPECT_TRUE(osd().panelBG->isEnabled());
  EXPECT_EQ(text("HUD/EndPanel/RaceCompleteText"), "You Failed!");
  const std::pair<const char*, const char*> labels[] = {
      {"TotalCreditsTitle", "Total Credits"}, {"CurrentCreditsTitle", "You had: "},   {"RaceBonusTitle", "Race Bonus: "},
      {"FuelBonusTitle", "Fuel Bonus: "},     {"NewCreditsTitle", "You now have: "}, {"CurrentCreditsText", "5000 cr"},
      {"RaceBonusText", "3700 cr"},           {"FuelBonusText", "200 cr"},           {"NewCreditsText", "8900 cr"}};
  for (auto [name, expected] : labels) EXPECT_EQ(text(std::string("HUD/EndPanel/") + name), expected) << name;
  // The race still has time left here, so the label is empty because the display cleared it, not
  // because the limit ran out.
  EXPECT_EQ(text("HUD/TimeLimitText"), "");
}

// A race lost on the clock says so, and its unchanged total is not shown as a gain.
TEST_F(OnScreenDisplayTest, TheClockRunningOutSaysTimesUpAndPaysNoGreen) {
  startRace(1);
  runToStart();
  race().timeLimit = 0.05f;
  ASSERT_TRUE(runUntil([&] { return endPanelShown(); }, 5));
  EXPECT_EQ(text("HUD/EndPanel/RaceCompleteText"), "You Failed!");
  EXPECT_EQ(text("HUD/EndPanel/FailReasonText"), "Time's up");
  const Color shown = at("HUD/EndPanel/NewCreditsText")->getComponent<TextLabel>()->color;
  EXPECT_EQ(shown.g, shown.r) << "the total after a loss is white, not gain-green";
  EXPECT_FALSE(at("HUD/CraneControls")->activeSelf()) << "the crane's plate behind the end panel";
}

TEST_F(OnScreenDisplayTest, TheNewTotalIsGreenOnlyForAGain) {
  const struct {
    int before, after;
    bool green;
  } cases[] = {{5000, 8900, true}, {5000, 5000, false}, {0, 0, false}};
  for (auto c : cases) {
    const Color col = OnScreenDisplay::NewCreditsColor(c.before, c.after);
    EXPECT_EQ(col.r < col.g, c.green) << c.before << " -> " << c.after;
  }
}

// Ended from a control with time left: no reason is made up.
TEST_F(OnScreenDisplayTest, ARaceEndedWithTimeLeftGivesNoReason) {
  startRace(1);
  runToStart();
  race().EndRace();
  ASSERT_TRUE(runUntil([&] { return endPanelShown(); }, 5));
  EXPECT_EQ(text("HUD/EndPanel/RaceCompleteText"), "You Failed!");
  EXPECT_EQ(text("HUD/EndPanel/FailReasonText"), "");
}

}  // namespace
}  // namespace wr::test
