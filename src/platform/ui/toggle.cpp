#include "platform/ui/toggle.h"

#include "platform/audio/audio_mixer.h"
#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/scene_object.h"
#include "platform/ui/canvas_group.h"

namespace wr {

bool Toggle::isInteractable() const { return interactable && effectivelyInteractable(object()); }

void Toggle::setIsOn(bool on) {
  isOn = on;
  if (on) turnSiblingsOff();
}

void Toggle::turnSiblingsOff() {
  if (group.empty()) return;
  SceneObject* parent = object().parent();
  if (!parent) return;
  // Inactive siblings too: a choice set while its menu is hidden shows right when it opens.
  for (SceneObject* sibling : parent->children())
    for (Toggle* t : sibling->getComponents<Toggle>())
      if (t != this && t->group == group) t->isOn = false;
}

void Toggle::pressFromPlayer() {
  if (!isInteractable()) return;
  pressed_ = true;
  // Under the game's sound switch like every source: nothing while all audio is paused.
  if (!engine().audioPaused()) AudioMixer::global().start(clickSound, clickVolume, 1, false);
}

void Toggle::releaseFromPlayer() {
  // Asked again at the release: the toggle may have been disabled since the press.
  const bool flip = pressed_ && isInteractable();
  pressed_ = false;
  if (!flip) return;
  if (!group.empty() && isOn) return;  // the choice already made: never none
  isOn = !isOn;
  if (isOn) turnSiblingsOff();
  // Comes last, so the action finds this toggle and its siblings already settled.
  onValueChanged.invoke();
}

void Toggle::describe(ComponentFields<Toggle>& f) {
  f.field("isOn", &Toggle::isOn)
      .field("interactable", &Toggle::interactable)
      .field("group", &Toggle::group)
      .field("onValueChanged", &Toggle::onValueChanged)
      .field("clickSound", &Toggle::clickSound)
      .field("clickVolume", &Toggle::clickVolume);
  f.inspect("pressed", &Toggle::pressed_);
}

}  // namespace wr
