#include "platform/input/touch_axis_control.h"

#include <algorithm>
#include <cmath>

#include "platform/component_registry.h"
#include "platform/engine.h"

namespace wr {

void TouchAxisControl::setValue(float v, bool forceWrite) {
  value = v;
  // Writing only on a change (and on release) leaves the axis to whichever other device moved
  // it last while this control sits still.
  if (axisName.empty() || (!forceWrite && v == written_)) return;
  engine().input().setAxis(axisName, v);
  written_ = v;
}

void TouchAxisControl::setWheelAngle(float degrees) {
  const float limit = std::abs(maxWheelAngle);
  // NaN or infinity counts as centred. With maxWheelAngle 180, a drag to 270 is held at 180 and
  // gives 1; -90 gives -0.5.
  wheelAngle_ = std::isfinite(degrees) ? std::clamp(degrees, -limit, limit) : 0.0f;
  if (style != AxisControlStyle::SteeringWheel) return;
  setValue(limit > 0 ? std::clamp(wheelAngle_ / limit, -1.0f, 1.0f) : 0.0f, false);
}

float TouchAxisControl::shownAngle() const {
  // Held or springing back, the wheel shows its own turn: it writes the axis itself then.
  if (axisName.empty() || held_ || wheelAngle_ != 0) return wheelAngle_;
  const float v = engine().input().axis(axisName);
  return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) * std::abs(maxWheelAngle) : 0.0f;
}

void TouchAxisControl::pressFromPlayer() {
  held_ = true;
  if (style == AxisControlStyle::Button) setValue(pressedValue, true);
}

void TouchAxisControl::releaseFromPlayer() {
  if (!held_) return;
  held_ = false;
  if (style == AxisControlStyle::Button) {
    setValue(0, true);
  } else if (springBackSpeed <= 0) {
    wheelAngle_ = 0;
    setValue(0, true);
  }
}

void TouchAxisControl::frameTick() {
  if (style != AxisControlStyle::SteeringWheel || held_ || wheelAngle_ == 0) return;
  const float step = springBackSpeed * time().unscaledDeltaTime;
  // The last step is cut to the angle left, so the wheel lands on exactly 0: at speed 720 and a
  // 0.02 s frame the step is 14.4, and 10 goes to 0, not -4.4.
  const float toCentre = std::abs(wheelAngle_) <= step ? -wheelAngle_ : (wheelAngle_ > 0 ? -step : step);
  setWheelAngle(wheelAngle_ + toCentre);
  if (wheelAngle_ == 0) setValue(0, true);
}

void TouchAxisControl::disabled() {
  // Worked out before the fields are cleared. A control at rest writes nothing when hidden, which
  // leaves another device's axis value alone.
  const bool wasTurned = held_ || (style == AxisControlStyle::SteeringWheel && wheelAngle_ != 0);
  held_ = false;
  wheelAngle_ = 0;
  if (wasTurned) setValue(0, true);
}

void TouchAxisControl::describe(ComponentFields<TouchAxisControl>& f) {
  f.field("style", &TouchAxisControl::style)
      .field("axisName", &TouchAxisControl::axisName)
      .field("pressedValue", &TouchAxisControl::pressedValue)
      .field("maxWheelAngle", &TouchAxisControl::maxWheelAngle)
      .field("springBackSpeed", &TouchAxisControl::springBackSpeed);
  f.inspect("value", &TouchAxisControl::value).inspect("held", &TouchAxisControl::held_);
  f.inspect("wheelAngle", &TouchAxisControl::wheelAngle_);
}

}  // namespace wr
