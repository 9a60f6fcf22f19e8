#pragma once
// An on/off switch. The change action runs only when the player flips it; code that sets the
// state (setIsOn) never runs it. Like a button, the player's flip is a press and a release over
// the toggle (a tap), so that a finger sliding off it changes nothing.
//
// Toggles under one parent that carry the same `group` name are one choice: the one the player
// taps turns on and its siblings of the group turn off (from code: their actions do not run), and
// a tap on the one already on leaves it on without running its action, so the player can never
// leave the choice with none on. Setting a grouped toggle on from code turns its siblings off
// too; the group does not stop code from setting one off.
#include <string>

#include "platform/action_binding.h"
#include "platform/audio/audio_clip.h"
#include "platform/component.h"
#include "platform/input.h"

namespace wr {

class Toggle : public Component, public PressTarget {
 public:
  bool isOn = false;
  bool interactable = true;
  std::string group;  // empty: a free switch
  const AudioClip* clickSound = AudioClip::named("ui_click");  // on the player's press; none: silent
  float clickVolume = 0.5f;
  ActionBinding onValueChanged;

  void setIsOn(bool on);
  bool isInteractable() const;
  void pressFromPlayer() override;
  void releaseFromPlayer() override;
  // The release was not over the toggle: no change.
  void cancelPress() { pressed_ = false; }
  bool isPressed() const { return pressed_; }
  static void describe(ComponentFields<Toggle>& f);

 private:
  void turnSiblingsOff();
  bool pressed_ = false;
};

}  // namespace wr
