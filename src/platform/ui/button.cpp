/*
 * Turns a press and the following release into one run of the bound action, with pressed_ carrying
 * the state between them.
 */
#include "platform/ui/button.h"

#include "platform/component_registry.h"
#include "platform/ui/canvas_group.h"

namespace wr {

bool Button::isInteractable() const { return interactable && effectivelyInteractable(object()); }

void Button::pressFromPlayer() {
  if (isInteractable()) pressed_ = true;
}

void Button::releaseFromPlayer() {
  // Checked again at release, so a button disabled while held does not click.
  const bool click = pressed_ && isInteractable();
  pressed_ = false;
  if (click) onClick.invoke();
}

void Button::describe(ComponentFields<Button>& f) {
  f.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
  f.inspect("pressed", &Button::pressed_);
}

}  // namespace wr
