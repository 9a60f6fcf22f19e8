#pragma once
// An on-screen button control of the input package: holds a pressed flag that the game reads and
// may clear. When `axisName` is set it also writes that named axis (1 pressed, 0 released).
#include <string>

#include "platform/component.h"
#include "platform/input.h"

namespace wr {

class TouchButtonControl : public Component, public PressTarget {
 public:
  std::string axisName;  // e.g. "Jump" for the hand brake; empty for none
  bool pressed = false;

  bool isPressed() const { return pressed; }
  // The game clears the flag after it used the press; it comes back with the next press.
  void clearPressed() { pressed = false; }
  void pressFromPlayer() override;
  void releaseFromPlayer() override;
  // A control hidden while held lets go.
  void disabled() override;
  static void describe(ComponentFields<TouchButtonControl>& f);

 private:
  bool held_ = false;  // a finger is on it, whether or not the game has cleared the flag since
};

}  // namespace wr
