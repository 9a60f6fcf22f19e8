#pragma once
// The crane on the player's vehicle as the race sees it (CraneControl in minigames/, which finds
// the race controller and the HUD itself): the race clears its step flags as the mission moves
// on, the hint and the hold ring read them. The race knows the crane only through this, so the
// two folders do not include each other.
namespace wr {

class SceneObject;

class CraneJob {
 public:
  virtual ~CraneJob() = default;

  // A load was picked at the pile / delivered into the dumper in this cycle.
  virtual bool sandPickedThisCycle() const = 0;
  virtual bool sandDeliveredThisCycle() const = 0;
  // The race opens the next step once it has released the vehicle.
  virtual void clearPick() = 0;
  virtual void clearDelivery() = 0;
  // Game seconds the sand button still has to be held in this step.
  virtual float pickTimer() const = 0;
  // The crane is over the sand and its button is up.
  virtual bool sandButtonShown() const = 0;
  // Swung all the way round from where the vehicle stands now, the crane would touch the load's
  // capsule on `target` (the pile or the dumper's container).
  virtual bool canReach(const SceneObject& target) const = 0;
};

}  // namespace wr
