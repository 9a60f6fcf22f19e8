#pragma once
// The race's heads-up display: briefing, countdown with beeps, time limit, job counter, the
// steering controls of the chosen method, the mini-game controls and the end panel with the
// credits summary. It draws nothing itself; it sets texts, canvas groups and active flags of
// elements the scene provides. The race controller, the earnings and the crane write some of
// its elements directly.
#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/math.h"

namespace wr {

class TextLabel;
class CanvasGroup;
class Image;
class Button;
class Slider;
class AudioSource;
class AudioClip;
class MissionSettings;
class GameController;
class RaceController;

class OnScreenDisplay : public Component {
 public:
  TextLabel* countDownText = nullptr;   // 3, 2, 1 and "go!"
  TextLabel* timeLimitTitle = nullptr;  // "Time Limit"
  TextLabel* timeLimitText = nullptr;   // remaining whole seconds
  CanvasGroup* endRaceGroup = nullptr;  // the end panel
  Image* panelBG = nullptr;             // the end panel's background
  TextLabel* raceCompleteText = nullptr;  // "You made it!" / "You Failed!"
  TextLabel* totalCreditsTitle = nullptr;
  TextLabel* currentCreditsTitle = nullptr;
  TextLabel* raceBonusTitle = nullptr;
  TextLabel* fuelBonusTitle = nullptr;
  TextLabel* newCreditsTitle = nullptr;
  TextLabel* currentCreditsText = nullptr;
  TextLabel* raceBonusText = nullptr;
  TextLabel* fuelBonusText = nullptr;
  TextLabel* newCreditsText = nullptr;
  TextLabel* missionText = nullptr;       // briefing and mission messages
  Button* continueMissionButton = nullptr;   // hidden at begin, never shown
  Button* continueMiniGameButton = nullptr;  // shown by the race controller after the win
  Slider* fuelSlider = nullptr;              // fuel gauge of the mini-game, 0..100
  TextLabel* fuelBonus = nullptr;            // running fuel bonus, written by the earnings
  TextLabel* jobDonePercent = nullptr;       // job counter, written by the crane
  SceneObject* wheelControl = nullptr;       // steering-wheel set, carries a CanvasGroup
  SceneObject* arrowControl = nullptr;       // arrow-button set, carries a CanvasGroup
  SceneObject* miniGameControl = nullptr;    // the mini-game's controls
  SceneObject* craneControls = nullptr;      // optional: the crane's plate, up only while the race is undecided
  TextLabel* failReasonText = nullptr;       // optional: why a lost race was lost, under the result line
  TextLabel* siteLimitText = nullptr;        // optional: the site's speed limit, while it applies
  AudioSource* soundsPlayer = nullptr;
  const AudioClip* countdownClip = nullptr;  // beep for 3, 2 and 1
  const AudioClip* startClip = nullptr;      // sound at "go!"
  bool raceStarted = false;  // "go!" has been shown
  bool siteLimitShown = false;

  CanvasGroup* controlsGroup = nullptr;  // canvas group of the chosen steering controls

  void begin() override;
  void frameTick() override;

  void EndRaceInfo();
  void EndRaceInfoNewRecord();
  void EndRaceGameOver();
  // Green for a gain, white otherwise: a lost race adds nothing.
  static Color NewCreditsColor(int previousCredits, int newCredits);
  // Opens the end panel with the credits summary.
  void ShowCreditsEarned(int previousCredits, int bonuscredits, int fuelBonusCredits, int newCredits);

  // The display's continue and refuel controls: a control inside the HUD template can only be
  // bound to components of the HUD, so these hand the press on to the race controller.
  void MiniGameMission();
  void MiniGameRefillAction();

  TimedSequence PlaySound(const AudioClip* clip);
  TimedSequence CountDownOff();

  int controlsMethod() const { return controlsSelected; }
  static void describe(ComponentFields<OnScreenDisplay>& f);

 private:
  MissionSettings* missionSettings = nullptr;
  GameController* gameController = nullptr;
  RaceController* raceController = nullptr;
  int controlsSelected = 1;   // 0 wheel, any other value arrows
  bool soundPlaying = false;  // a countdown beep is within its one second of game time
  bool miniGameSeen = false;  // the refuelling mini-game has started
  bool fullTankEnded = false;  // a full tank has opened the end panel
  bool creditsShown = false;   // the end panel is up and has cleared the time limit for good
};

}  // namespace wr
