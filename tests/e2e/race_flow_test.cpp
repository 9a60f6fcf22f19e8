// The race from the start to the end panel on the real HUD: mission phases, the mini-game, the
// end-of-race sequence, earnings and the stored progress.
#include <cmath>
#include <vector>

#include "e2e/race_flow_fixture.h"
#include "minigames/crane_control.h"
#include "platform/input/touch_axis_control.h"
#include "platform/input/touch_button_control.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/ui_rect.h"

namespace wr::test {
namespace {

class RaceFlow : public RaceFlowFixture {};

TEST_F(RaceFlow, RealTimeWaitsTakeTheSameWallClockTimeAtEveryTimeScale) {
  for (float scale : {1.2f, 1.0f, 0.0f, 0.02f}) {
    SCOPED_TRACE(scale);
    startRace(1);
    runToStart();
    deliverThreeLoads();
    engine().setTimeScale(scale);
    const double won = engine().time().realTime;
    ASSERT_TRUE(runUntil([&] { return at("HUD/ContinueMiniGameButton")->activeInHierarchy(); }, 10));
    EXPECT_NEAR(engine().time().realTime - won, 6.0, 0.05);

    engine().setTimeScale(scale);
    const double ended = engine().time().realTime;
    race().EndRace();
    ASSERT_TRUE(runUntil([&] { return endPanelShown(); }, 5));
    EXPECT_NEAR(engine().time().realTime - ended, 1.0, 0.05);
  }
}

// The crane's sequences release the vehicle 0.1 s of real time after a pick.
TEST_F(RaceFlow, TheVehicleIsReleasedATenthOfARealSecondAfterAPickAtEveryTimeScale) {
  prefs().setInt("LevelChosen", 1);
  ASSERT_TRUE(engine().loadSceneNow("RaceWithCar"));
  runToStart();
  SceneObject* car = race().playerCar();
  ASSERT_NE(car, nullptr);
  auto* crane = car->getComponent<CraneControl>();
  auto* body = car->getComponent<RigidBody>();
  for (float scale : {1.2f, 1.0f, 0.0f, 0.02f}) {
    SCOPED_TRACE(scale);
    race().ContinueMissionActivation();
    EXPECT_TRUE(body->isKinematic);
    engine().setTimeScale(scale);
    const double picked = engine().time().realTime;
    crane->startSequence(race().ContinueMissionAnimation());
    ASSERT_TRUE(runUntil([&] { return !body->isKinematic; }, 1));
    EXPECT_NEAR(engine().time().realTime - picked, 0.1, 1.5 / 60);
  }
}

// The crane reads the button control on "Left", the hose the axis control: one finger presses both.
TEST_F(RaceFlow, AFingerOnLeftPressesTheCranesButtonAndTheHosesAxis) {
  startRace(1);
  runReal(0.6);  // past the moment in which controls that just came on screen let presses go by
  SceneObject* left = at("HUD/CraneControls/Left");
  const ScreenRect r = left->getComponent<UiRect>()->screenRect(1280, 720);
  PointerRouter router(engine());
  router.pointerDown(1, r.x + r.width / 2, r.y + r.height / 2, 1280, 720);
  EXPECT_TRUE(left->getComponent<TouchButtonControl>()->isPressed());
  EXPECT_FLOAT_EQ(left->getComponent<TouchAxisControl>()->getValue(), -1.0f);
  router.pointerUp(1, r.x + r.width / 2, r.y + r.height / 2, 1280, 720);
  EXPECT_FALSE(left->getComponent<TouchButtonControl>()->isPressed());
  EXPECT_FLOAT_EQ(left->getComponent<TouchAxisControl>()->getValue(), 0.0f);
}

// Hidden, the end panel lets every touch through; shown, it takes them all, the pause included.
TEST_F(RaceFlow, TheEndPanelTakesTheTouchesOnlyOnceItIsShown) {
  startRace(1);
  runToStart();
  PointerRouter router(engine());
  auto centre = [&](const std::string& path) {
    const ScreenRect r = at(path)->getComponent<UiRect>()->screenRect(1280, 720);
    return std::pair{r.x + r.width / 2, r.y + r.height / 2};
  };
  auto [gx, gy] = centre("HUD/ArrowControl/ArrowUp");
  EXPECT_EQ(router.controlAt(gx, gy, 1280, 720), at("HUD/ArrowControl/ArrowUp")->getComponent<TouchAxisControl>());
  race().EndRace();
  ASSERT_TRUE(runUntil([&] { return endPanelShown(); }, 3));
  auto [px, py] = centre("HUD/PauseButton");
  EXPECT_EQ(router.controlAt(px, py, 1280, 720), nullptr);
  auto [nx, ny] = centre("HUD/EndPanel/RestartButton");
  EXPECT_EQ(router.controlAt(nx, ny, 1280, 720), at("HUD/EndPanel/RestartButton")->getComponent<Button>());
}

TEST_F(RaceFlow, AWonRaceRunsThroughTheMiniGameToTheEndPanelAndStoresTheProgress) {
  startRace(1);
  runToStart();
  EXPECT_FLOAT_EQ(engine().time().timeScale, 1.2f);
  runReal(20);
  deliverThreeLoads();
  const float left = race().timeLimit;
  const float raceTime = race().raceTime;
  EXPECT_TRUE(race().raceWon);

  ASSERT_TRUE(runUntil([&] { return at("HUD/ContinueMiniGameButton")->activeInHierarchy(); }, 10));
  EXPECT_EQ(text("HUD/MissionText"), "Let's refuel the Excavator!");
  EXPECT_FLOAT_EQ(engine().time().timeScale, 0.0f);
  // Waiting costs nothing: the time limit stopped at the third delivery.
  runReal(30);
  tap("HUD/ContinueMiniGameButton");
  EXPECT_EQ(earnings().bonusCreditsEarned, 100 * math::roundHalfToEvenInt(left));
  EXPECT_FLOAT_EQ(engine().time().timeScale, 1.0f);
  EXPECT_TRUE(at("HUD/MiniGameControl")->activeInHierarchy());

  for (int i = 0; i < 10; ++i) tap("HUD/MiniGameControl/RefuelButton");
  EXPECT_EQ(text("HUD/MiniGameControl/FuelBonus"), "+ 200");
  EXPECT_FLOAT_EQ(at("HUD/MiniGameControl/FuelSlider")->getComponent<Slider>()->value, 20.0f);

  // 5 seconds of game time at scale 1, then the 1-second real wait.
  const double miniGameStart = engine().time().realTime;
  ASSERT_TRUE(runUntil([&] { return endPanelShown(); }, 10));
  EXPECT_NEAR(engine().time().realTime - miniGameStart, 6.0, 0.05);
  EXPECT_FLOAT_EQ(engine().time().timeScale, 0.02f);
  EXPECT_FALSE(at("HUD/MiniGameControl")->activeInHierarchy());

  const int total = 5000 + 100 * math::roundHalfToEvenInt(left) + 200;
  EXPECT_EQ(prefs().getInt("CreditsTotal", 5000), total);
  EXPECT_EQ(prefs().getInt("LevelChosen", 0), 2);
  EXPECT_FLOAT_EQ(prefs().getFloat("Level1", 0), raceTime);
  EXPECT_EQ(text("HUD/EndPanel/RaceCompleteText"), "You made it!");
  EXPECT_EQ(text("HUD/EndPanel/CurrentCreditsText"), "5000 cr");
  EXPECT_EQ(text("HUD/EndPanel/FuelBonusText"), "200 cr");
  EXPECT_EQ(text("HUD/EndPanel/NewCreditsText"), std::to_string(total) + " cr");
  EXPECT_TRUE(at("HUD/EndPanel/NextRaceButton")->getComponent<Button>()->isInteractable());
}

TEST_F(RaceFlow, TheContinueButtonPaysTheRaceBonusOnceWhenPressedTwice) {
  startRace(1);
  winToMiniGame();
  const int bonus = earnings().bonusCreditsEarned;
  tap("HUD/ContinueMiniGameButton");  // the same frame: the button is already gone
  EXPECT_EQ(earnings().bonusCreditsEarned, bonus);
  EXPECT_GT(bonus, 500);
}

// A full tank (50 actions) hides the mini-game controls and stops its timer; the race is won and
// paid, so the end panel opens then rather than waiting for a control the player cannot see.
TEST_F(RaceFlow, AFullTankEndsTheMiniGameAndOpensTheEndPanel) {
  startRace(1);
  winToMiniGame();
  for (int i = 0; i < 50; ++i) tap("HUD/MiniGameControl/RefuelButton");
  EXPECT_TRUE(race().isMiniGameActive());
  EXPECT_EQ(earnings().fuelRefillBonus, 1000);
  tap("HUD/MiniGameControl/RefuelButton");  // the tank is full
  EXPECT_FALSE(race().isMiniGameActive());
  EXPECT_FALSE(at("HUD/MiniGameControl")->activeInHierarchy());
  ASSERT_TRUE(runUntil([&] { return endPanelShown(); }, 3));
  EXPECT_EQ(prefs().getInt("CreditsTotal", 5000), 5000 + earnings().bonusCreditsEarned + 1000);

  // Presses after the end change nothing.
  tap("HUD/MiniGameControl/RefuelButton");
  EXPECT_EQ(earnings().fuelRefillBonus, 1000);
}

// The race clock stays set after a win, and the full tank leaves the time-limit label's object
// up, so nothing but the cleared state keeps the mini-game's seconds off the end panel.
TEST_F(RaceFlow, TheTimeLimitStaysClearedOverTheEndPanelAfterAFullTank) {
  startRace(1);
  winToMiniGame();
  for (int i = 0; i < 51; ++i) tap("HUD/MiniGameControl/RefuelButton");
  ASSERT_TRUE(runUntil([&] { return endPanelShown(); }, 3));
  ASSERT_TRUE(race().startClock);
  for (int i = 0; i < 30; ++i) {
    frames(1);
    ASSERT_EQ(text("HUD/TimeLimitText"), "") << "frame " << i << " after the end panel";
    ASSERT_EQ(text("HUD/TimeLimitTitle"), "") << "frame " << i << " after the end panel";
  }
}

TEST_F(RaceFlow, ARaceLostOnTheTimeLimitStoresTheUnchangedTotal) {
  prefs().setInt("CreditsTotal", 7300);
  startRace(2);
  runToStart();
  ASSERT_TRUE(runUntil([&] { return race().raceCompleted; }, 85));
  EXPECT_NEAR(race().timeLimit, 0.0f, 0.05f);
  EXPECT_FALSE(race().raceWon);
  EXPECT_FLOAT_EQ(race().raceTime, 0.0f);
  ASSERT_TRUE(runUntil([&] { return endPanelShown(); }, 3));
  EXPECT_EQ(text("HUD/EndPanel/RaceCompleteText"), "You Failed!");
  EXPECT_EQ(text("HUD/EndPanel/RaceBonusText"), "0 cr");
  EXPECT_EQ(text("HUD/EndPanel/NewCreditsText"), "7300 cr");
  EXPECT_EQ(prefs().getInt("CreditsTotal", 5000), 7300);
  EXPECT_EQ(prefs().getInt("LevelChosen", 0), 2);
  EXPECT_FLOAT_EQ(prefs().getFloat("Level2", 0), 0.0f);
  EXPECT_FALSE(at("HUD/EndPanel/NextRaceButton")->getComponent<Button>()->isInteractable());
}

TEST_F(RaceFlow, WinningStoresTheNextLevelUpToLevelFour) {
  struct Case {
    int level, next;
  } cases[] = {{1, 2}, {2, 3}, {3, 4}, {4, 4}};
  for (auto c : cases) {
    SCOPED_TRACE(c.level);
    startRace(c.level);
    winToMiniGame();
    ASSERT_TRUE(runUntil([&] { return endPanelShown(); }, 10));
    EXPECT_EQ(prefs().getInt("LevelChosen", 0), c.next);
  }
}

TEST_F(RaceFlow, TheFirstWinIsARecordAndASlowerWinKeepsIt) {
  startRace(3);
  runToStart();
  runReal(10);
  winToMiniGame();
  ASSERT_TRUE(runUntil([&] { return endPanelShown(); }, 10));
  const float record = prefs().getFloat("Level3", 0);
  EXPECT_GT(record, 9.5f);

  startRace(3);
  runToStart();
  runReal(20);
  winToMiniGame();
  ASSERT_TRUE(runUntil([&] { return endPanelShown(); }, 10));
  EXPECT_FLOAT_EQ(prefs().getFloat("Level3", 0), record);
  EXPECT_EQ(text("HUD/EndPanel/RaceCompleteText"), "You made it!");
}

}  // namespace
}  // namespace wr::test
