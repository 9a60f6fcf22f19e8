#pragma once
// A finish zone: the player's vehicle must stay inside for one second of game time. Then the zone
// opens the crane's next step (the sand pile or the dumper's container), has the race controller
// stop the vehicle and advance the mission, and switches itself off until it is needed again.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class RaceController;

class FinishTrigger : public Component {
 public:
  bool activateFinishTimer = false;  // the vehicle is inside and the timer runs

  void begin() override;
  void frameTick() override;
  void triggerEnter(Collider& other) override;
  void triggerExit(Collider& other) override;
  float remaining() const { return finishTimer; }
  static void describe(ComponentFields<FinishTrigger>& f);

 private:
  void complete(SceneObject* colliderToOpen, bool atPile);

  RaceController* raceController = nullptr;
  SceneObject* mainSandCollider = nullptr;   // "MainSand"
  SceneObject* truckSandCollider = nullptr;  // "SandContainer"
  float finishTimer = 1;                     // game seconds still to stay inside
  // Set on entry, cleared by a completed timer or by the vehicle leaving: a second entry while
  // inside (another of the vehicle's colliders) does not restart the timer.
  bool timerActivated = false;
};

}  // namespace wr
