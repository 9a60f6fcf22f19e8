#include "platform/ui/toggle.h"

#include "platform/component_registry.h"
#include "platform/ui/canvas_group.h"

namespace wr {

bool Toggle::isInteractable() const { return interactable && effectivelyInteractable(object()); }

void Toggle::pressFromPlayer() {
  if (isInteractable()) pressed_ = true;
}

void Toggle::releaseFromPlayer() {
  const bool flip = pressed_ && isInteractable();
  pressed_ = false;
  if (!flip) return;
  isOn = !isOn;
  onValueChanged.invoke();
}

void Toggle::describe(ComponentFields<Toggle>& f) {
  f.field("isOn", &Toggle::isOn).field("interactable", &Toggle::interactable).field("onValueChanged", &Toggle::onValueChanged);
  f.inspect("pressed", &Toggle::pressed_);
}

}  // namespace wr
