#include "race/race_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "cameras/look_at_target.h"
#include "cameras/moving_object_infinite.h"
#include "platform/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/preference_store.h"
#include "platform/render/camera.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "race/crane_job.h"
#include "race/earnings_controller.h"
#include "race/finish_trigger.h"
#include "race/game_controller.h"
#include "race/mission_settings.h"
#include "race/on_screen_display.h"
#include "race/race_adverts.h"
#include "race/site_speed_limit.h"
#include "vehicle/car_controller.h"

namespace wr {
namespace {

// Indexed by currentLevel - 1, so the keys must stay in level order: level 3 uses index 2,
// "Level3".
const char* const kBestTimeKeys[] = {"Level1", "Level2", "Level3", "Level4"};

// The race's partners are looked up by type or name when it is created, not set in the scene: the
// race flow runs without the display, the earnings, the adverts or the cameras around it. Each use
// checks through found() with the words the creation used, so a missing one is said once.
constexpr const char* kGameController = "the GameController";
constexpr const char* kHighlightCamera = "the object \"MissionHighlightCamera\"";
constexpr const char* kCarController = "the player's CarController";
constexpr const char* kTruck = "the object \"SiteDumper\"";
constexpr const char* kTruckCamera = "the object \"FollowTruckCamera\"";
constexpr const char* kDisplay = "the OnScreenDisplay";
constexpr const char* kEarnings = "the EarningsController";
constexpr const char* kAdverts = "the InGameAds";
constexpr const char* kLookAt = "the LookAtTarget";
constexpr const char* kPlayerCar = "the player's vehicle";
const char* const kZoneNames[] = {"FinishTrigger", "FinishTrigger2"};

std::string zoneWhat(int i) { return std::string("the FinishTrigger on \"") + kZoneNames[i] + "\""; }

// Pads but never cuts: 7 gives "07" and 125 gives "125".
std::string twoDigits(long long n) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02lld", n);
  return buffer;
}

}  // namespace

RaceController::RaceController() = default;

// For t = 75.25 the whole seconds 75 / 60 give "01", the remainder 15.25 gives "15", and 7525 %
// 100 gives "25". Minutes do not roll over into hours: 3600 seconds give "60" minutes.
void RaceController::formatTime(float t, std::string& minutes, std::string& seconds, std::string& hundredths) {
  minutes = twoDigits(static_cast<long long>(std::trunc(t)) / 60);
  seconds = twoDigits(static_cast<long long>(std::floor(std::fmod(t, 60.0f))));
  hundredths = twoDigits(static_cast<long long>(std::trunc(t * 100)) % 100);
}

RigidBody* RaceController::carBody() const {
  return found(PlayerCar, kPlayerCar) ? PlayerCar->getComponent<RigidBody>() : nullptr;
}

void RaceController::created() {
  PreferenceStore& prefs = engine().prefs();
  currentLevel = prefs.getInt("LevelChosen", 0);
  activeCar = prefs.getInt("ActiveCar", 0);

  // A fresh store has chosen no level yet; the race scene then plays the first one, so that
  // there is always a mission, its zones and its time limit.
  if (currentLevel < 1 || currentLevel > 4) {
    log("LevelChosen " + std::to_string(currentLevel) + " is not a level; playing level 1");
    currentLevel = 1;
  }
  bestRaceTime = prefs.getFloat(kBestTimeKeys[currentLevel - 1], 0);
  Transform* const miniGameMarkers[] = {level1StartPosition, level2StartPosition, level3StartPosition,
                                        level1StartPosition};
  startPos = miniGameMarkers[currentLevel - 1]->position();
  SceneObject* const missions[] = {Mission1, Mission2, Mission3, Mission4};
  for (int i = 0; i < 4; ++i) missions[i]->setActive(i + 1 == currentLevel);

  // The garage only writes listed indices, but a store may hold anything: an index outside the
  // list drives the first vehicle rather than none.
  if (activeCar < 0 || activeCar >= static_cast<int>(playerCars.size())) {
    if (!playerCars.empty()) log("ActiveCar " + std::to_string(activeCar) + " is not a player vehicle; driving the first");
    activeCar = 0;
  }
  if (activeCar < static_cast<int>(playerCars.size()) && playerCars[activeCar]) {
    PlayerCar = scene().instantiate(*playerCars[activeCar].prefab, level1StartPosition->position(), level1StartPosition->rotation());
  } else {
    log("no player vehicle to create");
  }

  gameController = scene().findComponent<GameController>();
  missionSettings = scene().findComponent<MissionSettings>();
  missionHighlightCamera = scene().find("MissionHighlightCamera");
  found(gameController, kGameController);
  found(missionHighlightCamera, kHighlightCamera);
  timeLimit = found(missionSettings, "the MissionSettings") ? missionSettings->missionTime : 0;

  carController = PlayerCar ? PlayerCar->getComponentInChildren<CarController>() : scene().findComponent<CarController>();
  if (found(carController, kCarController)) carController->controlsEnabled = false;

  truck = scene().find("SiteDumper");
  followTruckCamera = scene().find("FollowTruckCamera");
  found(truck, kTruck);
  if (found(followTruckCamera, kTruckCamera)) followTruckCamera->setActive(false);

  OSD = scene().findComponent<OnScreenDisplay>();
  earningsController = scene().findComponent<EarningsController>();
  inGameAds = scene().findComponent<RaceAdverts>();
  lookatTarget = scene().findComponent<LookAtTarget>();
  found(OSD, kDisplay);
  found(earningsController, kEarnings);
  found(inGameAds, kAdverts);
  found(lookatTarget, kLookAt);

  for (int i = 0; i < 2; ++i) {
    SceneObject* zone = scene().find(kZoneNames[i]);
    finishTrigger[i] = zone ? zone->getComponent<FinishTrigger>() : nullptr;
    found(finishTrigger[i], zoneWhat(i));
  }
  setZoneActive(1, false);  // the first zone is the one to reach first

  nextRaceButton->setInteractable(false);
  formatTime(bestRaceTime, bestMinutes, bestSeconds, bestMiliseconds);
}

void RaceController::begin() {
  if (found(missionHighlightCamera, kHighlightCamera)) missionHighlightCamera->setActive(true);
  mainCamera->object().setActive(false);
  miniGameCamera->object().setActive(false);
}

void RaceController::setZoneActive(int i, bool active) {
  if (found(finishTrigger[i], zoneWhat(i))) finishTrigger[i]->object().setActive(active);
}

void RaceController::applySiteSpeedLimit() {
  if (!carController || !PlayerCar) return;
  float nearest = std::numeric_limits<float>::infinity();
  const Vec3 at = PlayerCar->transform().position();
  for (FinishTrigger* zone : finishTrigger) {
    if (!zone || !zone->object().activeInHierarchy()) continue;
    const Vec3 d = zone->object().transform().position() - at;
    nearest = std::min(nearest, std::hypot(d.x, d.z));
  }
  // No zone to drive to (between phases, the refuelling): no limit.
  onSite_ = std::isfinite(nearest) && SiteSpeedLimit::onSite(nearest);
  carController->speedLimit = std::isfinite(nearest) ? SiteSpeedLimit::at(nearest) : 0.0f;
}

void RaceController::physicsTick() {
  const Time& t = time();
  applySiteSpeedLimit();
  if (!raceCompleted) {
    engine().setTimeScale(1.2f);

    // Once below 0 the countdown alternates between 0 and just below it, so every second tick
    // hands the controls back; the pause menu relies on that after a resume.
    if (startRaceCountDown >= 0) {
      startRaceCountDown -= t.fixedDeltaTime();
      if (startRaceCountDown <= 8) {
        if (found(missionHighlightCamera, kHighlightCamera)) missionHighlightCamera->setActive(false);
        mainCamera->object().setActive(true);
      }
    } else {
      if (found(gameController, kGameController) && gameController->controlButtons)
        gameController->controlButtons->interactable = true;
      if (found(carController, kCarController)) carController->controlsEnabled = true;
      startClock = true;
      startRaceCountDown = 0;
    }

    if (startClock) {
      const float realStep = t.fixedUnscaledDeltaTime();
      raceTime += realStep;
      formatTime(raceTime, raceMinutes, raceSeconds, raceMiliseconds);
      // Tested before it is decreased: the loss comes in the tick after the limit reached 0.
      if (timeLimit > 0) {
        timeLimit -= realStep;
      } else {
        startClock = false;
        raceTime = 0;
        raceCompleted = true;
        raceWon = false;
        if (found(inGameAds, kAdverts))
          inGameAds->EndRaceAd();
        else
          startSequence(EndRaceControl());
      }
    }

    if (sandDelivered) {
      sandDelivered = false;
      ++sandLoads;
      if (sandLoads == 3) {
        raceCompleted = true;
        raceWon = true;
        if (found(truck, kTruck))
          if (auto* mover = truck->getComponent<MovingObjectInfinite>()) mover->speedRight = 1.5f + t.fixedDeltaTime();
        if (found(followTruckCamera, kTruckCamera)) {
          followTruckCamera->setActive(true);
          mainCamera->object().setActive(false);
        }
        startSequence(ContinueMissionToMiniGame());
      }
    }
  }

  if (miniGameActive) {
    timeLimit -= t.fixedDeltaTime();
    if (timeLimit <= 0) {
      timeLimit = 0;
      if (found(OSD, kDisplay)) {
        OSD->timeLimitText->setText("");
        OSD->timeLimitText->object().setActive(false);
      }
      miniGameActive = false;
      if (found(OSD, kDisplay)) OSD->miniGameControl->setActive(false);
      startSequence(EndRaceControl());
    }
  }
}

void RaceController::EndRace() {
  // A race ended from a control before it was decided counts as lost, and the clock and the
  // time limit stop so that they cannot end it a second time.
  if (!raceCompleted) {
    raceCompleted = true;
    raceWon = false;
    startClock = false;
  }
  // A race already decided keeps its result; this is also how the end panel is reached after a
  // full tank has stopped the mini-game timer.
  startSequence(EndRaceControl());
}

// Empties the whole store: credits, vehicles and the chosen level go along with the best times.
// Values already loaded into fields stay as they are.
void RaceController::ResetRecords() { engine().prefs().deleteAll(); }

// A kinematic body keeps the velocity it had, so the vehicle is stopped before it is frozen.
void RaceController::stopVehicle() {
  if (RigidBody* body = carBody()) {
    body->setVelocity(Vec3(0));
    body->setAngularVelocity(Vec3(0));
    body->setKinematic(true);
    body->sleep();
  }
}

// The controls stay as they are: the crane works while the vehicle stands still.
void RaceController::ContinueMissionActivation() {
  // Parity tells the places apart, odd at the pile and even at the dumper, so each stop must
  // advance the phase exactly once.
  ++missionPart;
  stopVehicle();
}

void RaceController::ContinueMissionActivation2() {
  ++missionPart;
  stopVehicle();
}

TimedSequence RaceController::ContinueMissionAnimation() {
  setZoneActive(0, false);
  setZoneActive(1, true);
  if (found(lookatTarget, kLookAt) && finishTrigger[1]) lookatTarget->target = &finishTrigger[1]->object();
  co_await WaitRealSeconds(0.1);
  if (found(PlayerCar, kPlayerCar))
    if (auto* crane = PlayerCar->getComponentInChildren<CraneJob>(true)) crane->clearDelivery();
  if (RigidBody* body = carBody()) {
    body->setKinematic(false);
    body->wakeUp();
  }
  if (found(carController, kCarController)) carController->controlsEnabled = true;
}

TimedSequence RaceController::ContinueMissionAnimation2() {
  setZoneActive(1, false);
  setZoneActive(0, true);
  if (found(lookatTarget, kLookAt) && finishTrigger[0]) lookatTarget->target = &finishTrigger[0]->object();
  co_await WaitRealSeconds(0.1);
  if (found(PlayerCar, kPlayerCar))
    if (auto* crane = PlayerCar->getComponentInChildren<CraneJob>(true)) crane->clearPick();
  if (RigidBody* body = carBody()) {
    body->setKinematic(false);
    body->wakeUp();
  }
  if (found(carController, kCarController)) carController->controlsEnabled = true;
}

TimedSequence RaceController::ContinueMissionToMiniGame() {
  if (found(carController, kCarController)) carController->controlsEnabled = false;
  if (found(gameController, kGameController) && gameController->controlButtons)
    gameController->controlButtons->object().setActive(false);
  stopVehicle();
  // The dumper drives off under the follow-truck camera meanwhile.
  co_await WaitRealSeconds(6);
  if (found(OSD, kDisplay)) {
    OSD->continueMiniGameButton->object().setActive(true);
    OSD->missionText->setText("Let's refuel the Excavator!");
  }
  // The world stands still until the player continues.
  engine().setTimeScale(0);
}

void RaceController::MiniGameMission() {
  if (found(inGameAds, kAdverts)) inGameAds->EndRaceMinigameAd();
  if (found(OSD, kDisplay)) OSD->missionText->setText("");
  // Reads the time left at the third delivery before the mini-game's duration replaces it.
  if (found(earningsController, kEarnings)) earningsController->TimerBonus();
  timeLimit = static_cast<float>(miniGameTimer);
  if (found(followTruckCamera, kTruckCamera))
    followTruckCamera->setActive(false);
  else
    mainCamera->object().setActive(false);
  miniGameCamera->object().setActive(true);
  if (found(OSD, kDisplay)) {
    OSD->continueMiniGameButton->object().setActive(false);
    OSD->miniGameControl->setActive(true);
  }
  if (found(PlayerCar, kPlayerCar)) {
    PlayerCar->transform().setPosition(startPos);
    PlayerCar->transform().setRotation(level1StartPosition->rotation());
  }
  engine().setTimeScale(1);
  miniGameActive = true;
}

void RaceController::MiniGameRefillAction() {
  Slider* fuel = found(OSD, kDisplay) ? OSD->fuelSlider : nullptr;
  if (fuel && fuel->value < fuel->maxValue) {
    fuel->setValue(fuel->value + 2);
    if (found(earningsController, kEarnings)) earningsController->WaterRefillBonus();
  } else {
    // A full tank ends the refuelling; the timer stops and the end panel waits for EndRace.
    miniGameActive = false;
    if (found(OSD, kDisplay)) OSD->miniGameControl->setActive(false);
  }
}

TimedSequence RaceController::EndRaceControl() {
  co_await WaitRealSeconds(1);
  // The world runs on at one fiftieth of real speed behind the end panel.
  engine().setTimeScale(0.02f);
  if (found(OSD, kDisplay)) {
    OSD->timeLimitText->setText("");
    OSD->jobDonePercent->setText("");
  }
  RaceResults results;
  if (raceWon) {
    if (currentLevel < 4) results.nextLevel = currentLevel + 1;
    nextRaceButton->setInteractable(true);
    // A stored time of 1 second or less is no record (a fresh store holds 0).
    if (raceTime < bestRaceTime || bestRaceTime <= 1) {
      formatTime(raceTime, bestMinutes, bestSeconds, bestMiliseconds);
      if (currentLevel >= 1 && currentLevel <= 4) {
        results.recordKey = kBestTimeKeys[currentLevel - 1];
        results.recordTime = raceTime;
      }
      if (found(OSD, kDisplay)) OSD->EndRaceInfoNewRecord();
    } else {
      if (found(OSD, kDisplay)) OSD->EndRaceInfo();
    }
  } else {
    nextRaceButton->setInteractable(false);
    if (found(earningsController, kEarnings)) earningsController->finishBonus = 0;
    if (found(OSD, kDisplay)) OSD->EndRaceGameOver();
  }
  // The next level and the record are stored with the credits, in the earnings step's commit.
  if (found(earningsController, kEarnings))
    earningsController->RaceEarnings(results);
  else
    results.store(engine().prefs());
}

void RaceController::describe(ComponentFields<RaceController>& f) {
  f.required("level1StartPosition", &RaceController::level1StartPosition)
      .required("level2StartPosition", &RaceController::level2StartPosition)
      .required("level3StartPosition", &RaceController::level3StartPosition)
      .field("playerCars", &RaceController::playerCars)
      .field("startRaceCountDown", &RaceController::startRaceCountDown)
      .required("nextRaceButton", &RaceController::nextRaceButton)
      .required("mainCamera", &RaceController::mainCamera)
      .required("miniGameCamera", &RaceController::miniGameCamera)
      .required("Mission1", &RaceController::Mission1)
      .required("Mission2", &RaceController::Mission2)
      .required("Mission3", &RaceController::Mission3)
      .required("Mission4", &RaceController::Mission4);
  f.inspect("timeLimit", &RaceController::timeLimit)
      .inspect("raceTime", &RaceController::raceTime)
      .inspect("bestRaceTime", &RaceController::bestRaceTime)
      .inspect("raceMinutes", &RaceController::raceMinutes)
      .inspect("raceSeconds", &RaceController::raceSeconds)
      .inspect("raceMiliseconds", &RaceController::raceMiliseconds)
      .inspect("bestMinutes", &RaceController::bestMinutes)
      .inspect("bestSeconds", &RaceController::bestSeconds)
      .inspect("bestMiliseconds", &RaceController::bestMiliseconds)
      .inspect("sandLoads", &RaceController::sandLoads)
      .inspect("missionPart", &RaceController::missionPart)
      .inspect("sandDelivered", &RaceController::sandDelivered)
      .inspect("raceCompleted", &RaceController::raceCompleted)
      .inspect("raceWon", &RaceController::raceWon)
      .inspect("startClock", &RaceController::startClock)
      .inspect("currentLevel", &RaceController::currentLevel)
      .inspect("activeCar", &RaceController::activeCar)
      .inspect("miniGameTimer", &RaceController::miniGameTimer)
      .inspect("miniGameActive", &RaceController::miniGameActive)
      .inspect("PlayerCar", &RaceController::PlayerCar)
      .inspect("startPos", &RaceController::startPos);
  f.action("EndRace", &RaceController::EndRace)
      .action("ResetRecords", &RaceController::ResetRecords)
      .action("ContinueMissionActivation", &RaceController::ContinueMissionActivation)
      .action("ContinueMissionActivation2", &RaceController::ContinueMissionActivation2)
      .action("MiniGameMission", &RaceController::MiniGameMission)
      .action("MiniGameRefillAction", &RaceController::MiniGameRefillAction);
}

}  // namespace wr
