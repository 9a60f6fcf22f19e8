#pragma once
// Options and navigation of a scene: applies the stored options at begin, offers the option
// actions the toggles invoke, and in a race runs the pause menu and the end panel's navigation.
// The scene named "MainMenu" is the menu; any other scene with a GameController is a race.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class CarController;
class RaceController;
class OnScreenDisplay;
class Toggle;
class CanvasGroup;

class GameController : public Component {
 public:
  Toggle* soundToggle = nullptr;
  Toggle* lowQualityToggle = nullptr;   // quality 0
  Toggle* medQualityToggle = nullptr;   // quality 1
  Toggle* hiQualityToggle = nullptr;    // quality 2
  Toggle* wheelControlToggle = nullptr;  // steering method 0
  Toggle* arrowControlToggle = nullptr;  // steering method 1
  SceneObject* pauseMenu = nullptr;
  SceneObject* pauseBG = nullptr;
  SceneObject* quitMenu = nullptr;  // quit confirmation dialog
  // Race only: the canvas group of the chosen steering controls, the same one the display
  // shows; the race controller locks and unlocks it too.
  CanvasGroup* controlButtons = nullptr;

  void begin() override;
  void frameTick() override;

  void Pause();
  void SoundOption();
  void ChangeQualitySettings();
  void ChangeControlMethod();
  void StartRace();
  void RestartRace();
  void ReturnToMainMenu();
  void QuitGame();
  void QuitConfirm();
  void QuitCancel();

  bool isPaused() const { return pause; }
  bool inMainMenu() const;
  static void describe(ComponentFields<GameController>& f);

 private:
  CarController* carController = nullptr;
  RaceController* raceController = nullptr;
  OnScreenDisplay* OSD = nullptr;
  Scene* thisScene = nullptr;  // the scene active at begin
  int soundStatus = 1;         // 1 on, 0 all audio paused
  bool pause = false;
  int qualitySettings = 2;
  int shownQuality = -1;  // the level the quality toggles show
  int controlsSelected = 1;
  void showQualityLevel(int level);
};

}  // namespace wr
