#pragma once
// A finish zone: the player's vehicle must stay inside for one second of game time, stopped where
// its crane can reach the load. Then the zone opens the crane's next step (the sand pile or the
// dumper's container), has the race controller stop the vehicle and advance the mission, and
// switches itself off until it is needed again. A vehicle that only just touches the zone can
// stand with its crane too far from the load; its second does not run, and the hint asks the
// player to stop closer, so that the zone never freezes a vehicle that can do nothing there.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class RaceController;
class CraneJob;

class FinishTrigger : public Component {
 public:
  bool activateFinishTimer = false;  // the vehicle is inside and the timer runs

  void begin() override;
  void frameTick() override;
  void triggerEnter(Collider& other) override;
  void triggerExit(Collider& other) override;
  float remaining() const { return finishTimer; }
  // The vehicle is inside, but its crane could not reach the load from where it stands.
  bool outOfReach() const { return outOfReach_; }
  static void describe(ComponentFields<FinishTrigger>& f);

 private:
  void complete(SceneObject* colliderToOpen, bool atPile);
  // Runs the second down from a stop the crane can work from; true once it is spent.
  bool stayed(const SceneObject* load, float dt);

  RaceController* raceController = nullptr;
  SceneObject* mainSandCollider = nullptr;   // "MainSand"
  SceneObject* truckSandCollider = nullptr;  // "SandContainer"
  float finishTimer = 1;                     // game seconds still to stay inside
  // Set on entry, cleared by a completed timer or by the vehicle leaving: a second entry while
  // inside (another of the vehicle's colliders) does not restart the timer.
  bool timerActivated = false;
  bool outOfReach_ = false;
  CraneJob* crane = nullptr;  // on the player's vehicle, once it exists
};

}  // namespace wr
