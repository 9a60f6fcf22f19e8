#include "vehicle/vehicle_horn.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/input/touch_button_control.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "vehicle/car_user_control.h"

namespace wr {

void VehicleHorn::begin() {
  driver_ = getComponent<CarUserControl>();
  if (SceneObject* o = scene().find("HornButton")) button_ = o->getComponent<TouchButtonControl>();
  if (hornSource && !hornSource->clip) hornSource->clip = AudioClip::named("horn");
}

void VehicleHorn::frameTick() {
  const bool buttonPressed = button_ && button_->isPressed();
  const bool pressed = engine().input().keyDown("H") || (buttonPressed && !buttonWasPressed_);
  buttonWasPressed_ = buttonPressed;
  // A parked vehicle (the garage's, the menu's) has its driver switched off, and no horn.
  if (!pressed || !driver_ || !driver_->isActiveAndEnabled() || !optionalRef(hornSource, "hornSource")) return;
  ++honks_;
  hornSource->play();
}

void VehicleHorn::describe(ComponentFields<VehicleHorn>& f) {
  f.field("hornSource", &VehicleHorn::hornSource);
  f.inspect("honks", &VehicleHorn::honks_);
}

}  // namespace wr
