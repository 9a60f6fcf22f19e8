#pragma once
// An on-screen axis control: a draggable steering wheel, or an arrow button that holds a fixed
// value while pressed. It holds a float that the game reads and, when `axisName` is set, writes
// that named axis of the input while the player uses it.
#include <string>

#include "platform/component.h"
#include "platform/enum_range.h"
#include "platform/input.h"

namespace wr {

enum class AxisControlStyle { Button = 0, SteeringWheel = 1 };
template <> struct EnumRange<AxisControlStyle> { static constexpr int count = 2; };

class TouchAxisControl : public Component, public PressTarget {
 public:
  AxisControlStyle style = AxisControlStyle::Button;
  std::string axisName;       // "Horizontal", "Vertical"...; empty: only the value is kept
  float pressedValue = 1;     // Button style: the value while pressed
  float maxWheelAngle = 180;  // SteeringWheel style: degrees of turn that give -1 / +1
  // SteeringWheel style: degrees per real second at which a let-go wheel turns back to centre
  // (real time, so that it also centres while the game is paused); 0 snaps it back at once.
  float springBackSpeed = 720;
  float value = 0;

  float getValue() const { return value; }
  // SteeringWheel style: the wheel's turn from a drag, in degrees (positive clockwise).
  void setWheelAngle(float degrees);
  float wheelAngle() const { return wheelAngle_; }
  // SteeringWheel style: the turn its picture shows. It follows the named axis whatever moves it
  // (keys, a pad or this wheel), so the wheel turns with keyboard steering too.
  float shownAngle() const;
  void pressFromPlayer() override;
  void releaseFromPlayer() override;
  bool isHeld() const { return held_; }
  void frameTick() override;
  // A control hidden while held lets go (the finger can no longer reach it).
  void disabled() override;
  static void describe(ComponentFields<TouchAxisControl>& f);

 private:
  void setValue(float v, bool forceWrite);
  bool held_ = false;
  float wheelAngle_ = 0;
  float written_ = 0;  // the value last written to the named axis
};

}  // namespace wr
