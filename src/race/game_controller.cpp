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
  t->setIsOn(on);  // never runs the toggle's action
}
bool isOn(const Toggle* t) { return t->isOn; }
// Looked up when the race starts; the main menu has neither.
constexpr const char* kControls = "the CanvasGroup of the chosen steering controls";
constexpr const char* kCarController = "the player's CarController";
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
    if (found(OSD, "the OnScreenDisplay"))
      controlButtons = (controlsSelected == 0 ? OSD->wheelControl : OSD->arrowControl)->getComponent<CanvasGroup>();
    raceController = scene().findComponent<RaceController>();
    carController = raceController && raceController->car() ? raceController->car() : scene().findComponent<CarController>();
    found(controlButtons, kControls);
    found(carController, kCarController);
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
  // The pause menu and its backdrop belong to the race's HUD; the main menu's copy of this
  // controller has neither and never gets here.
  if (pause) {
    if (found(controlButtons, kControls)) controlButtons->interactable = false;
    if (optionalRef(pauseMenu, "pauseMenu")) pauseMenu->setActive(true);
    if (optionalRef(pauseBG, "pauseBG")) pauseBG->setActive(true);
    // Every frame while paused; the race controller gives the controls back after a resume.
    if (found(carController, kCarController)) carController->controlsEnabled = false;
  } else {
    if (optionalRef(pauseMenu, "pauseMenu")) pauseMenu->setActive(false);
    if (optionalRef(pauseBG, "pauseBG")) pauseBG->setActive(false);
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
  // The player's choice also closes a choice the game's own measuring had left open, so that no
  // later start measures over it.
  PreferenceStore& prefs = engine().prefs();
  if (prefs.getInt("QualityMeasures", 0) != 0) prefs.setAll({{"QualitySettings", qualitySettings}, {"QualityMeasures", 0}});
  else prefs.setInt("QualitySettings", qualitySettings);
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
  if (found(raceController, "the RaceController")) {
    raceController->currentLevel = raceController->currentLevel == 4 ? 1 : raceController->currentLevel + 1;
    engine().prefs().setInt("LevelChosen", raceController->currentLevel);
  }
  engine().loadScene(scene().buildIndex());
}

void GameController::RestartRace() { engine().loadScene(scene().buildIndex()); }
void GameController::ReturnToMainMenu() { engine().loadScene("MainMenu"); }
void GameController::QuitGame() { quitMenu->setActive(true); }
void GameController::QuitConfirm() { engine().quit(); }
void GameController::QuitCancel() { quitMenu->setActive(false); }

void GameController::describe(ComponentFields<GameController>& f) {
  using G = GameController;
  f.required("soundToggle", &G::soundToggle)
      .required("lowQualityToggle", &G::lowQualityToggle)
      .required("medQualityToggle", &G::medQualityToggle)
      .required("hiQualityToggle", &G::hiQualityToggle)
      .required("wheelControlToggle", &G::wheelControlToggle)
      .required("arrowControlToggle", &G::arrowControlToggle)
      .field("pauseMenu", &G::pauseMenu)
      .field("pauseBG", &G::pauseBG)
      .required("quitMenu", &G::quitMenu)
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
