/*
 * Keeps the pressed flag, the held flag and the optional axis in step on press and release.
 */
#include "platform/input/touch_button_control.h"

#include "platform/component_registry.h"
#include "platform/engine.h"

namespace wr {

void TouchButtonControl::pressFromPlayer() {
  pressed = held_ = true;
  if (!axisName.empty()) engine().input().setAxis(axisName, 1);
}

void TouchButtonControl::releaseFromPlayer() {
  pressed = held_ = false;
  if (!axisName.empty()) engine().input().setAxis(axisName, 0);
}

void TouchButtonControl::disabled() {
  // Tests held_ because the game may have cleared pressed while the finger is still down, and the
  // axis still needs its 0.
  if (held_) releaseFromPlayer();
}

void TouchButtonControl::describe(ComponentFields<TouchButtonControl>& f) {
  f.field("axisName", &TouchButtonControl::axisName);
  f.inspect("pressed", &TouchButtonControl::pressed).inspect("held", &TouchButtonControl::held_);
}

}  // namespace wr
