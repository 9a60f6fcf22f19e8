#include "minigames/fire_hose_control.h"

#include "minigames/hose.h"
#include "platform/engine.h"
#include "platform/input/touch_axis_control.h"
#include "platform/input/touch_button_control.h"
#include "platform/scene.h"
#include "race/race_controller.h"

namespace wr {

namespace {
TouchAxisControl* axisOn(Scene& scene, std::string_view name) {
  SceneObject* o = scene.find(name);
  return o ? o->getComponent<TouchAxisControl>() : nullptr;
}
}  // namespace

void FireHoseControl::findControls() {
  if (!leftInput) leftInput = axisOn(scene(), "Left");
  if (!rightInput) rightInput = axisOn(scene(), "Right");
  if (!waterButton) {
    // The race's HUD holds several button controls (the crane's "Left" and "Right", the sand
    // button, the hand brake), so the one named "WaterButton" is taken when there is one; a
    // scene with a single button control needs no name.
    if (SceneObject* o = scene().find("WaterButton")) waterButton = o->getComponent<TouchButtonControl>();
    if (!waterButton) waterButton = scene().findComponent<TouchButtonControl>();
  }
}

void FireHoseControl::created() { findControls(); }

// Objects later in the file may not be active yet when this one is created.
void FireHoseControl::begin() {
  findControls();
  raceController = scene().findComponent<RaceController>();
}

void FireHoseControl::frameTick() {
  Hose* hose = waterParticles->getComponent<Hose>();
  const bool hasHose = found(hose, "a Hose on waterParticles");
  if (raceController && !raceController->isMiniGameActive()) {
    if (hasHose) hose->waterButtonControl = false;
    return;
  }
  body->transform().rotate(Vec3(0, 0, 40.0f * time().deltaTime), Space::Self);
  if (hasHose) hose->waterButtonControl = waterButton && waterButton->isPressed();
  const float left = leftInput ? leftInput->getValue() : 0.0f;
  const float right = rightInput ? rightInput->getValue() : 0.0f;
  // Degrees per frame, not per second.
  RotateHose(left + right);
}

void FireHoseControl::RotateHose(float horizontal) { transform().rotate(Vec3(0, horizontal, 0), Space::Self); }

void FireHoseControl::describe(ComponentFields<FireHoseControl>& f) {
  f.required("waterParticles", &FireHoseControl::waterParticles).required("body", &FireHoseControl::body);
}

}  // namespace wr
