#include "race/on_screen_display.h"

#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/math.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "race/game_controller.h"
#include "race/mission_settings.h"
#include "race/race_controller.h"
#include "race/site_speed_limit.h"

namespace wr {

namespace {
void setText(TextLabel* label, std::string text) { label->setText(std::move(text)); }
void deactivate(Component* c) { c->object().setActive(false); }
std::string credits(int n) { return std::to_string(n) + " cr"; }
}  // namespace

void OnScreenDisplay::begin() {
  missionSettings = scene().findComponent<MissionSettings>();
  controlsSelected = engine().prefs().getInt("ControlsSelected", controlsSelected);

  SceneObject* chosen = controlsSelected == 0 ? wheelControl : arrowControl;
  SceneObject* other = controlsSelected == 0 ? arrowControl : wheelControl;
  controlsGroup = chosen->getComponent<CanvasGroup>();
  other->setActive(false);
  // Invisible until the countdown reaches 8.
  if (found(controlsGroup, "a CanvasGroup on the chosen steering controls")) controlsGroup->alpha = 0;

  miniGameControl->setActive(false);
  deactivate(continueMissionButton);
  deactivate(continueMiniGameButton);

  fuelSlider->setMaxValue(100);
  fuelSlider->setValue(0);

  gameController = scene().findComponent<GameController>();
  raceController = scene().findComponent<RaceController>();
  found(raceController, "the RaceController");
  panelBG->setEnabled(false);

  setText(missionText, found(missionSettings, "the MissionSettings") ? missionSettings->missionText : std::string());
  for (TextLabel* l : {jobDonePercent, timeLimitTitle, timeLimitText, countDownText, fuelBonus}) setText(l, "");

  endRaceGroup->alpha = 0;
  endRaceGroup->interactable = false;
}

void OnScreenDisplay::frameTick() {
  if (!found(raceController, "the RaceController")) return;
  // The crane's buttons have nothing to do during the fly-over, the refuelling or the end panel.
  if (craneControls && craneControls->activeSelf() == raceController->raceCompleted)
    craneControls->setActive(!raceController->raceCompleted);
  // The site's limit, beside the speed, while it holds the vehicle back; written on a change only.
  const bool onSite = raceController->startClock && !raceController->raceCompleted && raceController->onSite();
  if (siteLimitText && onSite != siteLimitShown) {
    siteLimitShown = onSite;
    setText(siteLimitText, onSite ? "Site: " + std::to_string(int(SiteSpeedLimit::kSitePaceKmh)) + " km/h" : "");
  }
  const float c = raceController->startRaceCountDown;
  // Once the end panel has cleared the time limit it stays cleared: the race is over.
  if (creditsShown) return;
  if (c < 8 && !raceStarted) {
    if (found(controlsGroup, "a CanvasGroup on the chosen steering controls")) controlsGroup->alpha = 1;
    setText(timeLimitTitle, "Time Limit");
    setText(missionText, "");
    setText(timeLimitText, std::to_string(math::roundHalfToEvenInt(raceController->timeLimit)));
    if (c >= 1 && c <= 4) {
      const std::string digit = std::to_string(static_cast<int>(std::floor(c)));
      setText(countDownText, digit);
      // "4" appears only when the countdown is read at exactly 4, and does not beep.
      if ((digit == "3" || digit == "2" || digit == "1") && !soundPlaying) {
        soundPlaying = true;
        startSequence(PlaySound(countdownClip));
      }
    } else if (c <= 1) {
      setText(countDownText, "go!");
      raceStarted = true;
      soundsPlayer->playOneShot(startClip);
      startSequence(CountDownOff());
    }
  }
  // A full tank stops the refuelling with time left on the mini-game's clock; the race
  // controller then waits. The race is won and paid for, so the end panel opens at once
  // instead of leaving the player in front of a hidden mini-game with nothing to press.
  if (raceController->isMiniGameActive()) miniGameSeen = true;
  else if (miniGameSeen && !fullTankEnded && raceController->timeLimit > 0) {
    fullTankEnded = true;
    raceController->EndRace();
  }
  // The clock stays set after a win, so the label shows the frozen time that was left during
  // the transition and then the mini-game's own countdown.
  if (raceController->startClock) setText(timeLimitText, std::to_string(math::roundHalfToEvenInt(raceController->timeLimit)));
}

TimedSequence OnScreenDisplay::PlaySound(const AudioClip* clip) {
  soundsPlayer->playOneShot(clip);
  co_await WaitGameSeconds(1);
  soundPlaying = false;
}

TimedSequence OnScreenDisplay::CountDownOff() {
  co_await WaitGameSeconds(1);
  setText(countDownText, "");
  setText(jobDonePercent, "Job Done: 0/3");
}

// Only while the button is up: a second press in the same frame would compute the race bonus
// again from the mini-game's 5 seconds and pay the player less.
void OnScreenDisplay::MiniGameMission() {
  if (!raceController || !continueMiniGameButton->object().activeInHierarchy()) return;
  raceController->MiniGameMission();
  miniGameSeen = raceController->isMiniGameActive();
}

// Only while the mini-game's controls are up: a press that lands after the mini-game ended
// (or after a full tank) neither fills the gauge nor pays.
void OnScreenDisplay::MiniGameRefillAction() {
  if (!raceController || !miniGameControl->activeInHierarchy()) return;
  raceController->MiniGameRefillAction();
}

void OnScreenDisplay::EndRaceInfo() { setText(raceCompleteText, "You made it!"); }
void OnScreenDisplay::EndRaceInfoNewRecord() { setText(raceCompleteText, "You made it!"); }
void OnScreenDisplay::EndRaceGameOver() {
  setText(raceCompleteText, "You Failed!");
  // The clock ran out, or the race was ended from a control with time left (no reason then).
  if (failReasonText) setText(failReasonText, raceController && raceController->timeLimit <= 0 ? "Time's up" : "");
}

Color OnScreenDisplay::NewCreditsColor(int previousCredits, int newCredits) {
  return newCredits > previousCredits ? Color{0.49f, 1, 0.49f, 1} : Color{1, 1, 1, 1};
}

void OnScreenDisplay::ShowCreditsEarned(int previousCredits, int bonuscredits, int fuelBonusCredits, int newCredits) {
  creditsShown = true;
  setText(timeLimitTitle, "");
  setText(timeLimitText, "");
  if (found(controlsGroup, "a CanvasGroup on the chosen steering controls")) {
    controlsGroup->alpha = 0;
    controlsGroup->interactable = false;
  }
  endRaceGroup->alpha = 1;
  endRaceGroup->interactable = true;
  panelBG->setEnabled(true);
  setText(totalCreditsTitle, "Total Credits");
  setText(currentCreditsTitle, "You had: ");
  setText(raceBonusTitle, "Race Bonus: ");
  setText(fuelBonusTitle, "Fuel Bonus: ");
  setText(newCreditsTitle, "You now have: ");
  setText(currentCreditsText, credits(previousCredits));
  setText(raceBonusText, credits(bonuscredits));
  setText(fuelBonusText, credits(fuelBonusCredits));
  setText(newCreditsText, credits(newCredits));
  newCreditsText->color = NewCreditsColor(previousCredits, newCredits);
}

void OnScreenDisplay::describe(ComponentFields<OnScreenDisplay>& f) {
  using D = OnScreenDisplay;
  f.required("countDownText", &D::countDownText)
      .required("timeLimitTitle", &D::timeLimitTitle)
      .required("timeLimitText", &D::timeLimitText)
      .required("endRaceGroup", &D::endRaceGroup)
      .required("panelBG", &D::panelBG)
      .required("raceCompleteText", &D::raceCompleteText)
      .required("totalCreditsTitle", &D::totalCreditsTitle)
      .required("currentCreditsTitle", &D::currentCreditsTitle)
      .required("raceBonusTitle", &D::raceBonusTitle)
      .required("fuelBonusTitle", &D::fuelBonusTitle)
      .required("newCreditsTitle", &D::newCreditsTitle)
      .required("currentCreditsText", &D::currentCreditsText)
      .required("raceBonusText", &D::raceBonusText)
      .required("fuelBonusText", &D::fuelBonusText)
      .required("newCreditsText", &D::newCreditsText)
      .required("missionText", &D::missionText)
      .required("continueMissionButton", &D::continueMissionButton)
      .required("continueMiniGameButton", &D::continueMiniGameButton)
      .required("fuelSlider", &D::fuelSlider)
      .required("fuelBonus", &D::fuelBonus)
      .required("jobDonePercent", &D::jobDonePercent)
      .required("wheelControl", &D::wheelControl)
      .required("arrowControl", &D::arrowControl)
      .required("miniGameControl", &D::miniGameControl)
      .field("craneControls", &D::craneControls)
      .field("failReasonText", &D::failReasonText)
      .field("siteLimitText", &D::siteLimitText)
      .required("soundsPlayer", &D::soundsPlayer)
      .field("countdownClip", &D::countdownClip)
      .field("startClip", &D::startClip)
      .action("MiniGameMission", &D::MiniGameMission)
      .action("MiniGameRefillAction", &D::MiniGameRefillAction)
      .inspect("raceStarted", &D::raceStarted)
      .inspect("controlsSelected", &D::controlsSelected)
      .inspect("soundPlaying", &D::soundPlaying)
      .inspectValue("countDown", [](const D& d) { return d.countDownText ? d.countDownText->text : std::string(); })
      .inspectValue("timeLimitLabel", [](const D& d) { return d.timeLimitText ? d.timeLimitText->text : std::string(); })
      .inspectValue("jobDone", [](const D& d) { return d.jobDonePercent ? d.jobDonePercent->text : std::string(); })
      .inspectValue("mission", [](const D& d) { return d.missionText ? d.missionText->text : std::string(); })
      .inspectValue("result", [](const D& d) { return d.raceCompleteText ? d.raceCompleteText->text : std::string(); });
}

}  // namespace wr
