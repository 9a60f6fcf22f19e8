#pragma once
// Runs a race: sets the race scene up for the stored level and vehicle, counts the countdown,
// the race clock and the time limit down in the physics tick, counts the sand loads, and carries
// the mission from zone to zone, through the refuelling mini-game to the end panel.
//
// All four levels share the race scene. A "LevelChosen" outside 1..4 (a fresh store, before any
// level was chosen) plays level 1, and an "ActiveCar" outside the list of player vehicles drives
// the first vehicle: the race always starts with a mission and a vehicle.
#include <array>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/math.h"

namespace wr {

class Button;
class Camera;
class RigidBody;
class FinishTrigger;
class MissionSettings;
class OnScreenDisplay;
class GameController;
class CarController;
class EarningsController;
class RaceAdverts;
class LookAtTarget;

class RaceController : public Component {
 public:
  RaceController();

  // ---- scene ----
  Transform* level1StartPosition = nullptr;  // vehicle start on every level; mini-game spot of levels 1, 4
  Transform* level2StartPosition = nullptr;  // mini-game spot of level 2
  Transform* level3StartPosition = nullptr;  // mini-game spot of level 3
  std::vector<PrefabRef> playerCars;         // garage order; index = "ActiveCar"
  float startRaceCountDown = 16;             // game seconds before the start
  float timeLimit = 0;                       // real seconds left; the mini-game's game seconds later
  Button* nextRaceButton = nullptr;
  Camera* mainCamera = nullptr;
  Camera* miniGameCamera = nullptr;
  SceneObject* Mission1 = nullptr;
  SceneObject* Mission2 = nullptr;
  SceneObject* Mission3 = nullptr;
  SceneObject* Mission4 = nullptr;

  // ---- internal, read and written by the race's other components ----
  float raceTime = 0;      // the race clock, real seconds
  float bestRaceTime = 0;  // stored best time of the level; 0 is no record
  std::string raceMinutes, raceSeconds, raceMiliseconds;
  std::string bestMinutes, bestSeconds, bestMiliseconds;
  int sandLoads = 0;
  int missionPart = 0;         // 0 drive to the pile, odd at the pile, even (2+) at the dumper
  bool sandDelivered = false;  // set by the crane for each delivery, consumed by the tick
  bool raceCompleted = false;  // won or lost
  bool raceWon = false;
  bool startClock = false;
  int currentLevel = 0;  // 1..4

  void created() override;
  void begin() override;
  void physicsTick() override;

  // ---- operations ----
  void EndRace();
  void ResetRecords();
  // The finish zones stop the vehicle in place and advance the phase.
  void ContinueMissionActivation();
  void ContinueMissionActivation2();
  // Run on the crane after a pick / a delivery: switch zones and release the vehicle.
  TimedSequence ContinueMissionAnimation();
  TimedSequence ContinueMissionAnimation2();
  TimedSequence ContinueMissionToMiniGame();
  void MiniGameMission();
  void MiniGameRefillAction();
  TimedSequence EndRaceControl();

  // Clock texts: minutes, seconds and hundredths, each at least two digits.
  static void formatTime(float t, std::string& minutes, std::string& seconds, std::string& hundredths);

  SceneObject* playerCar() const { return PlayerCar; }
  CarController* car() const { return carController; }
  MissionSettings* mission() const { return missionSettings; }
  const Vec3& miniGamePosition() const { return startPos; }
  bool isMiniGameActive() const { return miniGameActive; }
  FinishTrigger* zone(int i) const { return finishTrigger[i]; }
  // The player's vehicle is held to the site's pace near the active zone (what the screen says).
  bool onSite() const { return onSite_; }

  static void describe(ComponentFields<RaceController>& f);

 private:
  RigidBody* carBody() const;
  void stopVehicle();
  void setZoneActive(int i, bool active);
  void applySiteSpeedLimit();

  std::array<FinishTrigger*, 2> finishTrigger{};  // "FinishTrigger", "FinishTrigger2"
  MissionSettings* missionSettings = nullptr;
  SceneObject* missionHighlightCamera = nullptr;
  SceneObject* followTruckCamera = nullptr;  // may be absent
  SceneObject* truck = nullptr;              // "SiteDumper", may be absent
  OnScreenDisplay* OSD = nullptr;
  GameController* gameController = nullptr;
  CarController* carController = nullptr;
  EarningsController* earningsController = nullptr;
  RaceAdverts* inGameAds = nullptr;
  SceneObject* PlayerCar = nullptr;
  LookAtTarget* lookatTarget = nullptr;
  Vec3 startPos{0};  // mini-game position of the vehicle, by level
  bool onSite_ = false;
  int activeCar = 0;
  int miniGameTimer = 5;  // game seconds
  bool miniGameActive = false;
};

}  // namespace wr
