#include "race/game_controller.h"

#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/toggle.h"
#include "race/on_screen_display.h"
#include "race/race_controller.h"
#include "vehicle/car_controller.h"

namespace wr {

namespace {
void setToggle(Toggle* t, bool on) {
  if (t) t->setIsOn(on);  // never runs the toggle's action
}
bool isOn(const Toggle* t) { return t && t->isOn; }
void setActive(SceneObject* o, bool on) {
  if (o) o->setActive(on);
}
}  // namespace

bool GameController::inMainMenu() const { return thisScene && thisScene->name() == "MainMenu"; }

void GameController::begin() {
  engine().setTimeScale(1.2f);
  OSD = scene().findComponent<OnScreenDisplay>();
  thisScene = engine().activeScene() ? engine().activeScene() : &scene();
  PreferenceStore& prefs = engine().prefs();

  qualitySettings = prefs.getInt("QualitySettings", 2);
  if (engine().qualityLevel() != qualitySettings) engine().setQualityLevel(qualitySettings);

  controlsSelected = prefs.getInt("ControlsSelected", 1);
  // In the race too: the pause menu's steering choice opens showing the method in use, never
  // with both off.
  setToggle(controlsSelected == 0 ? wheelControlToggle : arrowControlToggle, true);

  soundStatus = prefs.getInt("SoundStatus", 1);
  if (soundStatus == 0) {
    engine().setAudioPaused(true);
    setToggle(soundToggle, false);
  } else if (soundStatus == 1) {
    engine().setAudioPaused(false);
    setToggle(soundToggle, true);
  }

  // The level the engine runs at: a stored value out of range has been pulled into 0..2, and
  // the choice shows that one rather than none.
  showQualityLevel(engine().qualityLevel());

  if (!inMainMenu()) {
    if (OSD) {
      SceneObject* set = controlsSelected == 0 ? OSD->wheelControl : OSD->arrowControl;
      controlButtons = set ? set->getComponent<CanvasGroup>() : nullptr;
    }
    raceController = scene().findComponent<RaceController>();
    carController = raceController && raceController->car() ? raceController->car() : scene().findComponent<CarController>();
    found(controlButtons, "the CanvasGroup of the chosen steering controls");
    found(carController, "the player's CarController");
  }
}

void GameController::showQualityLevel(int level) {
  shownQuality = level;
  setToggle(level == 0 ? lowQualityToggle : level == 1 ? medQualityToggle : hiQualityToggle, true);
}

void GameController::frameTick() {
  // The first start measures the machine and picks a level while the menu is up: the options
  // show the level the game runs at, whoever set it.
  if (const int level = engine().qualityLevel(); level != shownQuality) {
    qualitySettings = level;
    showQualityLevel(level);
  }
  if (inMainMenu()) return;
  if (pause) {
    if (controlButtons) controlButtons->interactable = false;
    setActive(pauseMenu, true);
    setActive(pauseBG, true);
    // Every frame while paused; the race controller gives the controls back after a resume.
    if (carController) carController->controlsEnabled = false;
  } else {
    setActive(pauseMenu, false);
    setActive(pauseBG, false);
  }
}

void GameController::Pause() {
  pause = !pause;
  // A resume always runs the world at the race's pace, whatever it ran at before the pause.
  engine().setTimeScale(pause ? 0.0f : 1.2f);
}

void GameController::SoundOption() {
  if (soundStatus == 1) {
    soundStatus = 0;
    engine().setAudioPaused(true);
    setToggle(soundToggle, false);
  } else {
    soundStatus = 1;
    engine().setAudioPaused(false);
    setToggle(soundToggle, true);
  }
  engine().prefs().setInt("SoundStatus", soundStatus);
}

void GameController::ChangeQualitySettings() {
  const std::pair<Toggle*, int> levels[] = {{lowQualityToggle, 0}, {medQualityToggle, 1}, {hiQualityToggle, 2}};
  for (auto [toggle, level] : levels) {
    if (!isOn(toggle)) continue;
    qualitySettings = level;
    engine().setQualityLevel(level);
  }
  engine().prefs().setInt("QualitySettings", qualitySettings);
}

void GameController::ChangeControlMethod() {
  if (isOn(wheelControlToggle)) controlsSelected = 0;
  if (isOn(arrowControlToggle)) controlsSelected = 1;
  engine().prefs().setInt("ControlsSelected", controlsSelected);
}

void GameController::StartRace() {
  if (inMainMenu()) {
    engine().loadScene(scene().buildIndex() + 1);
    return;
  }
  if (raceController) {
    raceController->currentLevel = raceController->currentLevel == 4 ? 1 : raceController->currentLevel + 1;
    engine().prefs().setInt("LevelChosen", raceController->currentLevel);
  }
  engine().loadScene(scene().buildIndex());
}

void GameController::RestartRace() { engine().loadScene(scene().buildIndex()); }
void GameController::ReturnToMainMenu() { engine().loadScene("MainMenu"); }
void GameController::QuitGame() { setActive(quitMenu, true); }
void GameController::QuitConfirm() { engine().quit(); }
void GameController::QuitCancel() { setActive(quitMenu, false); }

void GameController::describe(ComponentFields<GameController>& f) {
  using G = GameController;
  f.field("soundToggle", &G::soundToggle)
      .field("lowQualityToggle", &G::lowQualityToggle)
      .field("medQualityToggle", &G::medQualityToggle)
      .field("hiQualityToggle", &G::hiQualityToggle)
      .field("wheelControlToggle", &G::wheelControlToggle)
      .field("arrowControlToggle", &G::arrowControlToggle)
      .field("pauseMenu", &G::pauseMenu)
      .field("pauseBG", &G::pauseBG)
      .field("quitMenu", &G::quitMenu)
      .inspect("soundStatus", &G::soundStatus)
      .inspect("pause", &G::pause)
      .inspect("qualitySettings", &G::qualitySettings)
      .inspect("controlsSelected", &G::controlsSelected)
      .action("Pause", &G::Pause)
      .action("SoundOption", &G::SoundOption)
      .action("ChangeQualitySettings", &G::ChangeQualitySettings)
      .action("ChangeControlMethod", &G::ChangeControlMethod)
      .action("StartRace", &G::StartRace)
      .action("RestartRace", &G::RestartRace)
      .action("ReturnToMainMenu", &G::ReturnToMainMenu)
      .action("QuitGame", &G::QuitGame)
      .action("QuitConfirm", &G::QuitConfirm)
      .action("QuitCancel", &G::QuitCancel);
}

}  // namespace wr
