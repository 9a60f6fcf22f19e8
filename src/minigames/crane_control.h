#pragma once
// The crane of the player's crane vehicle: swung with the "Left" and "Right" buttons (one degree
// per frame), it picks a load at the sand pile and delivers it into the site dumper while the
// sand button is held for 2 seconds of game time. Holds add up; the timer is set back only when
// a step completes.
#include "platform/component.h"
#include "platform/component_registry.h"
#include "race/crane_job.h"

namespace wr {

class AudioSource;
class TouchButtonControl;
class RaceController;
class OnScreenDisplay;

class CraneControl : public Component, public CraneJob {
 public:
  SceneObject* body = nullptr;       // the part that turns
  SceneObject* craneSand = nullptr;  // the load; grows while picking, shrinks while delivering
  TouchButtonControl* sandButton = nullptr;  // on "SandButton", hidden until the crane touches sand
  bool sandPicked = false;     // a load was picked in this cycle; cleared by the race controller
  bool sandDelivered = false;  // a load was delivered in this cycle; cleared by the race controller

  void begin() override;
  void frameTick() override;
  void triggerEnter(Collider& other) override;
  void triggerExit(Collider& other) override;
  // Turns the crane's body about its own vertical axis, in degrees.
  void RotateBody(float horizontal);

  bool sandPickedThisCycle() const override { return sandPicked; }
  bool sandDeliveredThisCycle() const override { return sandDelivered; }
  void clearPick() override { sandPicked = false; }
  void clearDelivery() override { sandDelivered = false; }
  float pickTimer() const override { return pickSandTimer; }
  bool sandButtonShown() const override;
  bool canReach(const SceneObject& target) const override;
  int loadsDelivered() const { return jobCompletedFraction; }
  static void describe(ComponentFields<CraneControl>& f);

 private:
  void showSandButton(bool show);

  AudioSource* voiceSource = nullptr;  // on the crane's own object; one play per delivery
  SceneObject* mainSand = nullptr;     // "MainSand", the pile
  Collider* pileBody = nullptr;        // the solid mesh below the pile, which shrinks with it
  SceneObject* truckSand = nullptr;    // "TruckSand", the sand in the dumper
  SceneObject* truckSandCollider = nullptr;  // "SandContainer", with a capsule collider
  SceneObject* reach = nullptr;              // "CraneReach" on the body: the trigger that touches the sand
  TouchButtonControl* leftInput = nullptr;   // on "Left"
  TouchButtonControl* rightInput = nullptr;  // on "Right"
  RaceController* raceController = nullptr;
  OnScreenDisplay* OSD = nullptr;
  float pickSandTimer = 2;       // game seconds the button still has to be held in this step
  int jobCompletedFraction = 0;  // loads delivered; never reset in a race
};

}  // namespace wr
