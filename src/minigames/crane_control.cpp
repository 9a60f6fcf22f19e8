#include "minigames/crane_control.h"

#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/input/touch_button_control.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collider.h"
#include "platform/scene.h"
#include "platform/ui/text_label.h"
#include "race/on_screen_display.h"
#include "race/race_controller.h"

namespace wr {

namespace {
TouchButtonControl* buttonOn(Scene& scene, std::string_view name) {
  SceneObject* o = scene.find(name);
  return o ? o->getComponent<TouchButtonControl>() : nullptr;
}
void disableCapsule(SceneObject* o) {
  if (!o) return;
  if (auto* c = o->getComponent<CapsuleCollider>()) c->setEnabled(false);
}
// Two seconds held in 0.02 s frames leave float rounding of about 1e-6 s on the timer; a hold is
// complete once less than this is left, a small fraction of any frame, so that the hundredth
// frame completes it and not the hundred-and-first.
constexpr float kHoldTolerance = 1e-4f;

void grow(SceneObject* o, const Vec3& by) {
  if (o) o->transform().setLocalScale(o->transform().localScale() + by);
}
}  // namespace

bool CraneControl::sandButtonShown() const { return sandButton && sandButton->object().activeInHierarchy(); }

void CraneControl::begin() {
  voiceSource = getComponent<AudioSource>();
  raceController = scene().findComponent<RaceController>();
  OSD = scene().findComponent<OnScreenDisplay>();
  leftInput = buttonOn(scene(), "Left");
  rightInput = buttonOn(scene(), "Right");
  sandButton = buttonOn(scene(), "SandButton");
  showSandButton(false);
  mainSand = scene().find("MainSand");
  truckSand = scene().find("TruckSand");
  truckSandCollider = scene().find("SandContainer");
}

void CraneControl::showSandButton(bool show) {
  if (found(sandButton, "the button on \"SandButton\"")) sandButton->object().setActive(show);
}

void CraneControl::frameTick() {
  const float dt = time().deltaTime;
  const int part = raceController ? raceController->missionPart : 0;
  const bool pickPhase = part == 1 || part == 3 || part == 5;
  const bool deliveryPhase = part == 2 || part == 4 || part == 6;

  if (found(sandButton, "the button on \"SandButton\"") && sandButton->isPressed() && pickPhase) {
    pickSandTimer -= dt;
    if (pickSandTimer > kHoldTolerance && !sandPicked) {
      grow(craneSand, Vec3(dt / 7.5f));
      grow(mainSand, Vec3(-dt / 60.0f));
    } else if (pickSandTimer <= kHoldTolerance && !sandPicked) {
      sandPicked = true;
      sandButton->clearPressed();
      showSandButton(false);
      disableCapsule(mainSand);
      pickSandTimer = 2;
      if (found(raceController, "the RaceController")) startSequence(raceController->ContinueMissionAnimation());
    }
  }

  // Read again: a pick just completed has cleared the press.
  if (found(sandButton, "the button on \"SandButton\"") && sandButton->isPressed() && deliveryPhase) {
    pickSandTimer -= dt;
    if (pickSandTimer > kHoldTolerance && !sandDelivered) {
      grow(craneSand, Vec3(-dt / 7.5f));
      const int level = raceController ? raceController->currentLevel : 0;
      if (level == 1 || level == 3) grow(truckSand, Vec3(dt / 15.0f));
      else if (level == 2 || level == 4) grow(truckSand, Vec3(dt / 65.0f, dt / 130.0f, dt / 65.0f));
    } else if (pickSandTimer <= kHoldTolerance && !sandDelivered) {
      sandDelivered = true;
      if (found(raceController, "the RaceController")) raceController->sandDelivered = true;
      ++jobCompletedFraction;
      if (found(voiceSource, "an AudioSource on the crane")) voiceSource->play();
      if (found(OSD, "the OnScreenDisplay"))
        OSD->jobDonePercent->setText("Job done: " + std::to_string(jobCompletedFraction) + "/3");
      sandButton->clearPressed();
      showSandButton(false);
      disableCapsule(truckSandCollider);
      pickSandTimer = 2;
      if (found(raceController, "the RaceController")) startSequence(raceController->ContinueMissionAnimation2());
    }
  }

  // One degree per frame, whatever the frame's length.
  if (found(leftInput, "the button on \"Left\"") && leftInput->isPressed()) RotateBody(-1);
  else if (found(rightInput, "the button on \"Right\"") && rightInput->isPressed()) RotateBody(1);
  else RotateBody(0);
}

void CraneControl::RotateBody(float horizontal) {
  body->transform().rotate(Vec3(0, horizontal, 0), Space::Self);
}

void CraneControl::triggerEnter(Collider& other) {
  if (other.tag() == "MainSand" && !sandPicked) showSandButton(true);
  if (other.tag() == "TruckSand" && !sandDelivered) showSandButton(true);
}

void CraneControl::triggerExit(Collider& other) {
  // Hides the button even while it is held; the timer keeps its value.
  if (other.tag() == "MainSand") showSandButton(false);
  if (other.tag() == "TruckSand") showSandButton(false);
}

void CraneControl::describe(ComponentFields<CraneControl>& f) {
  using C = CraneControl;
  f.required("body", &C::body)
      .required("craneSand", &C::craneSand)
      .inspect("sandPicked", &C::sandPicked)
      .inspect("sandDelivered", &C::sandDelivered)
      .inspect("pickSandTimer", &C::pickSandTimer)
      .inspect("jobCompletedFraction", &C::jobCompletedFraction);
}

}  // namespace wr
