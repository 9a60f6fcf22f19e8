#pragma once
// An on/off switch. The change action runs only when the player flips it; code that sets the
// state (setIsOn) never runs it. Like a button, the player's flip is a press and a release over
// the toggle (a tap), so that a finger sliding off it changes nothing.
#include "platform/action_binding.h"
#include "platform/component.h"
#include "platform/input.h"

namespace wr {

class Toggle : public Component, public PressTarget {
 public:
  bool isOn = false;
  bool interactable = true;
  ActionBinding onValueChanged;

  void setIsOn(bool on) { isOn = on; }
  bool isInteractable() const;
  void pressFromPlayer() override;
  void releaseFromPlayer() override;
  // The release was not over the toggle: no change.
  void cancelPress() { pressed_ = false; }
  bool isPressed() const { return pressed_; }
  static void describe(ComponentFields<Toggle>& f);

 private:
  bool pressed_ = false;
};

}  // namespace wr
