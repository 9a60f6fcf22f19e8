#include "race/finish_trigger.h"

#include "platform/physics/capsule_collider.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "race/crane_job.h"
#include "race/race_controller.h"

namespace wr {
namespace {
// A second inside in 0.02 s frames leaves float rounding of about 1e-7 s on the timer; it counts
// as spent once less than this small fraction of a frame is left, so the fiftieth frame completes
// the step and not the fifty-first.
constexpr float kStayTolerance = 1e-4f;

void setCapsuleEnabled(SceneObject* o, bool on) {
  if (!o) return;
  if (auto* capsule = o->getComponent<CapsuleCollider>()) capsule->setEnabled(on);
}
}  // namespace

void FinishTrigger::begin() {
  raceController = scene().findComponent<RaceController>();
  mainSandCollider = scene().find("MainSand");
  truckSandCollider = scene().find("SandContainer");
  // The crane may touch a load only once the vehicle has stood its second in a zone.
  setCapsuleEnabled(mainSandCollider, false);
  setCapsuleEnabled(truckSandCollider, false);
}

void FinishTrigger::triggerEnter(Collider& other) {
  if (other.tag() == "Player" && !timerActivated) {
    activateFinishTimer = true;
    timerActivated = true;
  }
}

void FinishTrigger::triggerExit(Collider& other) {
  if (other.tag() == "Player") {
    // Leaving early starts the second over and lets the next entry arm the zone again;
    // otherwise a vehicle that once drove through could never complete the step.
    finishTimer = 1;
    activateFinishTimer = false;
    timerActivated = false;
    outOfReach_ = false;
  }
}

bool FinishTrigger::stayed(const SceneObject* load, float dt) {
  // The scene's one crane rides on the player's vehicle, which the race creates.
  if (!crane) crane = scene().findComponent<CraneJob>();
  outOfReach_ = crane && load && !crane->canReach(*load);
  if (outOfReach_) {
    // The second starts over once the vehicle stands where the crane reaches.
    finishTimer = 1;
    return false;
  }
  finishTimer -= dt;
  return finishTimer <= kStayTolerance;
}

void FinishTrigger::frameTick() {
  if (!activateFinishTimer || !raceController) return;
  const float dt = time().deltaTime;
  // The phase alone decides the step: even phases lead to the pile, odd ones to the dumper.
  const int part = raceController->missionPart;
  if (part == 0 || part == 2 || part == 4) {
    if (stayed(mainSandCollider, dt)) complete(mainSandCollider, true);
  }
  if (activateFinishTimer && (part == 1 || part == 3 || part == 5)) {
    if (stayed(truckSandCollider, dt)) complete(truckSandCollider, false);
  }
}

void FinishTrigger::complete(SceneObject* colliderToOpen, bool atPile) {
  setCapsuleEnabled(colliderToOpen, true);
  finishTimer = 1;
  activateFinishTimer = false;
  timerActivated = false;
  outOfReach_ = false;
  if (atPile)
    raceController->ContinueMissionActivation();
  else
    raceController->ContinueMissionActivation2();
  object().setActive(false);
}

void FinishTrigger::describe(ComponentFields<FinishTrigger>& f) {
  f.inspect("finishTimer", &FinishTrigger::finishTimer)
      .inspect("activateFinishTimer", &FinishTrigger::activateFinishTimer)
      .inspect("timerActivated", &FinishTrigger::timerActivated)
      .inspect("outOfReach", &FinishTrigger::outOfReach_);
}

}  // namespace wr
