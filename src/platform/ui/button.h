#pragma once
// A pressable button. A press by the player (touch, mouse, or an input script's "tap") on an
// interactable button runs its bound action on release over the button; the press clicks.
#include "platform/action_binding.h"
#include "platform/audio/audio_clip.h"
#include "platform/component.h"
#include "platform/input.h"

namespace wr {

class Button : public Component, public PressTarget {
 public:
  bool interactable = true;
  ActionBinding onClick;
  const AudioClip* clickSound = AudioClip::named("ui_click");  // on the press; none: silent
  float clickVolume = 0.5f;

  void setInteractable(bool on) { interactable = on; }
  // Interactable itself and under every canvas group above it.
  bool isInteractable() const;
  bool isPressed() const { return pressed_; }
  void pressFromPlayer() override;
  void releaseFromPlayer() override;
  // The release was not over the button: no action.
  void cancelPress() { pressed_ = false; }
  static void describe(ComponentFields<Button>& f);

 private:
  bool pressed_ = false;
};

}  // namespace wr
