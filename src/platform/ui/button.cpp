#include "platform/ui/button.h"

#include "platform/audio/audio_mixer.h"
#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/ui/canvas_group.h"

namespace wr {

bool Button::isInteractable() const { return interactable && effectivelyInteractable(object()); }

void Button::pressFromPlayer() {
  if (!isInteractable()) return;
  pressed_ = true;
  // Under the game's sound switch like every source: nothing while all audio is paused.
  if (!engine().audioPaused()) AudioMixer::global().start(clickSound, clickVolume, 1, false);
}

void Button::releaseFromPlayer() {
  // Checked again at release, so a button disabled while held does not click.
  const bool click = pressed_ && isInteractable();
  pressed_ = false;
  if (click) onClick.invoke();
}

void Button::describe(ComponentFields<Button>& f) {
  f.field("interactable", &Button::interactable)
      .field("onClick", &Button::onClick)
      .field("clickSound", &Button::clickSound)
      .field("clickVolume", &Button::clickVolume);
  f.inspect("pressed", &Button::pressed_);
}

}  // namespace wr
