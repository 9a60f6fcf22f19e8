#pragma once
// An on/off switch. The change action runs only when the player flips it; code that sets the
// state (setIsOn) never runs it.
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
  static void describe(ComponentFields<Toggle>& f);

 private:
  bool pressed_ = false;
};

}  // namespace wr
