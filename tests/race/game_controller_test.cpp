// Options, pause and the race navigation of the game controller.
#include "e2e/race_flow_fixture.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_rect.h"

namespace wr::test {
namespace {

class GameControllerTest : public RaceFlowFixture {
 protected:
  Toggle& toggle(const std::string& name) { return *at("HUD/PauseMenu/" + name)->getComponent<Toggle>(); }
  // A finger on the middle of a control, as the player touches it.
  void touch(const std::string& path) {
    const ScreenRect r = at(path)->getComponent<UiRect>()->screenRect(1280, 720);
    router.pointerDown(1, r.x + r.width / 2, r.y + r.height / 2, 1280, 720);
    router.pointerUp(1, r.x + r.width / 2, r.y + r.height / 2, 1280, 720);
  }
  // Controls that have just come on screen let presses go by for half a second of real time.
  void openPauseMenu() {
    runReal(0.6);
    touch("HUD/PauseButton");
    runReal(0.6);
    ASSERT_TRUE(at("HUD/PauseMenu")->activeInHierarchy());
  }
  // The names of the toggles of a choice that are on.
  std::string on(std::initializer_list<const char*> names) {
    std::string out;
    for (const char* n : names)
      if (toggle(n).isOn) out += (out.empty() ? "" : " ") + std::string(n);
    return out;
  }
  // One press of a key as the keyboard gives it: down for a frame, then up.
  void pressKey(const char* key) {
    engine().input().pressKey(key);
    frames(1);
    engine().input().releaseKey(key);
    frames(1);
  }
  PointerRouter router{engine()};
};

const std::initializer_list<const char*> kQuality = {"LowQualityToggle", "MedQualityToggle", "HiQualityToggle"};
const std::initializer_list<const char*> kSteering = {"WheelControlToggle", "ArrowControlToggle"};

TEST_F(GameControllerTest, InTheMainMenuStartRaceLoadsTheNextSceneInBuildOrder) {
  ASSERT_TRUE(engine().loadSceneNow("MainMenu"));
  frames(2);
  EXPECT_FLOAT_EQ(engine().time().timeScale, 1.2f);
  tap("MainMenuUI/Menu/PlayButton");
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

TEST_F(GameControllerTest, EscapePausesAndResumesWhereATouchOnThePauseWould) {
  startRace(1);
  runToStart();
  pressKey("Escape");
  EXPECT_FLOAT_EQ(engine().time().timeScale, 0.0f);
  EXPECT_TRUE(at("HUD/PauseMenu")->activeInHierarchy());
  const float left = race().timeLimit;
  runReal(2);
  EXPECT_FLOAT_EQ(race().timeLimit, left);
  // The open menu covers the pause button: the key reaches its resume button, once.
  pressKey("Escape");
  EXPECT_FLOAT_EQ(engine().time().timeScale, 1.2f);
  EXPECT_FALSE(at("HUD/PauseMenu")->activeInHierarchy());
  runReal(1);
  EXPECT_LT(race().timeLimit, left - 0.9f);

  // Behind the end panel a touch cannot reach the pause, and neither can the key.
  race().EndRace();
  ASSERT_TRUE(runUntil([&] { return endPanelShown(); }, 3));
  pressKey("Escape");
  EXPECT_FALSE(at("HUD/PauseMenu")->activeInHierarchy());
  EXPECT_FLOAT_EQ(engine().time().timeScale, 0.02f);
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

// A level set from elsewhere (the first start's measurement picks one while the menu is up)
// shows in the options at the next frame, as the only one on.
TEST_F(GameControllerTest, TheQualityTogglesFollowALevelSetElsewhere) {
  prefs().setInt("QualitySettings", 2);
  startRace(1);
  frames(1);
  EXPECT_EQ(on(kQuality), "HiQualityToggle");
  for (const auto& [level, shown] : {std::pair{1, "MedQualityToggle"}, {0, "LowQualityToggle"}, {2, "HiQualityToggle"}}) {
    engine().setQualityLevel(level);
    frames(1);
    EXPECT_EQ(on(kQuality), shown) << "level " << level;
  }
}

TEST_F(GameControllerTest, TheQualityTappedInThePauseMenuIsTheOnlyOneOnAndIsStored) {
  struct Case {
    int stored;
    const char* shown;
    const char* tapped;
    int level;
  } cases[] = {
      {2, "HiQualityToggle", "LowQualityToggle", 0},  // the high toggle used to win: stored 2
      {2, "HiQualityToggle", "MedQualityToggle", 1},
      {0, "LowQualityToggle", "HiQualityToggle", 2},
      {1, "MedQualityToggle", "MedQualityToggle", 1},  // the one already on stays on
      {7, "HiQualityToggle", "LowQualityToggle", 0},   // out of range: shows the level in use
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << c.stored << ", tapped " << c.tapped);
    prefs().setInt("QualitySettings", c.stored);
    startRace(1);
    frames(1);
    openPauseMenu();
    EXPECT_EQ(on(kQuality), c.shown);
    touch(std::string("HUD/PauseMenu/") + c.tapped);
    EXPECT_EQ(on(kQuality), c.tapped);
    EXPECT_EQ(engine().qualityLevel(), c.level);
    EXPECT_EQ(prefs().getInt("QualitySettings", -1), c.level);
    touch(std::string("HUD/PauseMenu/") + c.tapped);  // a second tap never leaves none on
    EXPECT_EQ(on(kQuality), c.tapped);
  }
}

TEST_F(GameControllerTest, ThePauseMenuShowsTheSteeringMethodInUseAndATapSwitchesIt) {
  struct Case {
    int stored;
    const char* shown;
    const char* tapped;
    int chosen;
  } cases[] = {
      {0, "WheelControlToggle", "ArrowControlToggle", 1},
      {1, "ArrowControlToggle", "WheelControlToggle", 0},
      {5, "ArrowControlToggle", "WheelControlToggle", 0},
      {1, "ArrowControlToggle", "ArrowControlToggle", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << c.stored << ", tapped " << c.tapped);
    prefs().setInt("ControlsSelected", c.stored);
    startRace(1);
    frames(1);
    openPauseMenu();
    EXPECT_EQ(on(kSteering), c.shown);
    EXPECT_EQ(prefs().getInt("ControlsSelected", -1), c.stored) << "opening the menu stores nothing";
    touch(std::string("HUD/PauseMenu/") + c.tapped);
    EXPECT_EQ(on(kSteering), c.tapped);
    // A tap on the method already on changes nothing, not even the stored value.
    EXPECT_EQ(prefs().getInt("ControlsSelected", -1), c.tapped == std::string(c.shown) ? c.stored : c.chosen);
  }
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
