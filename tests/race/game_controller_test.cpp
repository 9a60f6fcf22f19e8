// Options, pause and the race navigation of the game controller.
#include "e2e/race_flow_fixture.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/toggle.h"

namespace wr::test {
namespace {

class GameControllerTest : public RaceFlowFixture {
 protected:
  Toggle& toggle(const std::string& name) { return *at("HUD/PauseMenu/" + name)->getComponent<Toggle>(); }
};

TEST_F(GameControllerTest, InTheMainMenuStartRaceLoadsTheNextSceneInBuildOrder) {
  ASSERT_TRUE(engine().loadSceneNow("MainMenu"));
  frames(2);
  EXPECT_FLOAT_EQ(engine().time().timeScale, 1.2f);
  tap("MainMenuUI/PlayButton");
  frames(1);
  EXPECT_EQ(scene().name(), "LevelSelection");
}

TEST_F(GameControllerTest, NextRaceGoesToTheFollowingLevelAndFromFourBackToOne) {
  struct Case {
    int level, next;
  } cases[] = {{2, 3}, {4, 1}};
  for (auto c : cases) {
    SCOPED_TRACE(c.level);
    startRace(c.level);
    frames(1);
    tap("HUD/EndPanel/NextRaceButton");  // the panel's group is shut until the end...
    frames(1);
    EXPECT_EQ(race().currentLevel, c.level);
    game().StartRace();  // ...which the end panel's button reaches through InGameAds
    EXPECT_EQ(prefs().getInt("LevelChosen", 0), c.next);
    frames(1);
    EXPECT_EQ(scene().name(), "Race");
    EXPECT_EQ(race().currentLevel, c.next);
  }
}

TEST_F(GameControllerTest, PausingFreezesTheSteeringControlsUntilTheRaceGivesThemBack) {
  startRace(1);
  runToStart();
  frames(5);
  CanvasGroup* controls = game().controlButtons;
  ASSERT_NE(controls, nullptr);
  tap("HUD/PauseButton");
  EXPECT_FLOAT_EQ(engine().time().timeScale, 0.0f);
  frames(3);
  EXPECT_TRUE(at("HUD/PauseMenu")->activeInHierarchy());
  EXPECT_TRUE(at("HUD/PauseBG")->activeInHierarchy());
  EXPECT_FALSE(controls->interactable);
  const float left = race().timeLimit;
  runReal(2);
  EXPECT_FLOAT_EQ(race().timeLimit, left);  // the time limit does not count while paused

  tap("HUD/PauseMenu/ResumeButton");
  EXPECT_FLOAT_EQ(engine().time().timeScale, 1.2f);
  frames(2);  // one physics tick per frame at 1/60 s and scale 1.2
  EXPECT_TRUE(controls->interactable);
  EXPECT_FALSE(at("HUD/PauseMenu")->activeInHierarchy());
}

TEST_F(GameControllerTest, APauseDuringTheTransitionOrBehindTheEndPanelResumesAtRacePace) {
  startRace(1);
  runToStart();
  deliverThreeLoads();
  const double won = engine().time().realTime;
  tap("HUD/PauseButton");
  runReal(1);
  tap("HUD/PauseButton");
  // The transition's 6 seconds are real time: the pause does not stretch them.
  ASSERT_TRUE(runUntil([&] { return at("HUD/ContinueMiniGameButton")->activeInHierarchy(); }, 10));
  EXPECT_NEAR(engine().time().realTime - won, 6.0, 0.05);
  // Resuming sets the race's pace over the waiting time scale of 0.
  EXPECT_FLOAT_EQ(engine().time().timeScale, 0.0f);
  tap("HUD/PauseButton");
  tap("HUD/PauseButton");
  EXPECT_FLOAT_EQ(engine().time().timeScale, 1.2f);

  tap("HUD/ContinueMiniGameButton");
  tap("HUD/PauseButton");
  tap("HUD/PauseButton");
  EXPECT_FLOAT_EQ(engine().time().timeScale, 1.2f);  // the mini-game then runs at 1.2
  EXPECT_TRUE(race().isMiniGameActive());

  ASSERT_TRUE(runUntil([&] { return endPanelShown(); }, 10));
  tap("HUD/PauseButton");
  frames(2);
  EXPECT_TRUE(at("HUD/PauseMenu")->activeInHierarchy());
  tap("HUD/PauseMenu/ResumeButton");
  EXPECT_FLOAT_EQ(engine().time().timeScale, 1.2f);
  frames(2);
  EXPECT_TRUE(endPanelShown());
}

TEST_F(GameControllerTest, StoredSoundOffStartsSilentAndOneSoundOptionTurnsItOn) {
  prefs().setInt("SoundStatus", 0);
  startRace(1);
  frames(1);
  EXPECT_TRUE(engine().audioPaused());
  EXPECT_FALSE(toggle("SoundToggle").isOn);
  game().SoundOption();
  EXPECT_FALSE(engine().audioPaused());
  EXPECT_TRUE(toggle("SoundToggle").isOn);
  EXPECT_EQ(prefs().getInt("SoundStatus", -1), 1);
}

TEST_F(GameControllerTest, QualityTogglesApplyAndStoreTheLevel) {
  prefs().setInt("QualitySettings", 1);
  startRace(1);
  frames(1);
  EXPECT_EQ(engine().qualityLevel(), 1);
  EXPECT_TRUE(toggle("MedQualityToggle").isOn);
  EXPECT_FALSE(toggle("HiQualityToggle").isOn);

  toggle("MedQualityToggle").setIsOn(false);
  game().ChangeQualitySettings();  // none on: the current value is stored unchanged
  EXPECT_EQ(prefs().getInt("QualitySettings", -1), 1);
  toggle("LowQualityToggle").setIsOn(true);
  game().ChangeQualitySettings();
  EXPECT_EQ(engine().qualityLevel(), 0);
  EXPECT_EQ(prefs().getInt("QualitySettings", -1), 0);

  toggle("WheelControlToggle").setIsOn(true);
  game().ChangeControlMethod();
  EXPECT_EQ(prefs().getInt("ControlsSelected", -1), 0);
  EXPECT_EQ(osd().controlsGroup, at("HUD/ArrowControl")->getComponent<CanvasGroup>());  // until the next load
}

TEST_F(GameControllerTest, TheQuitDialogOpensClosesAndQuits) {
  startRace(1);
  frames(1);
  game().QuitGame();
  EXPECT_TRUE(at("HUD/QuitMenu")->activeInHierarchy());
  tap("HUD/QuitMenu/QuitCancelButton");
  EXPECT_FALSE(at("HUD/QuitMenu")->activeSelf());
  EXPECT_FALSE(engine().quitRequested());
  game().QuitGame();
  tap("HUD/QuitMenu/QuitConfirmButton");
  EXPECT_TRUE(engine().quitRequested());
}

}  // namespace
}  // namespace wr::test
