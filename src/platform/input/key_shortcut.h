#pragma once
// A key for the on-screen control on this object: when `key` goes down, the control is pressed
// and released as a tap on its middle would press it, and only if such a tap would reach it: a
// menu, a panel or a shut canvas group over it leaves it alone, as it does a finger. So Escape
// on the pause button pauses the race, and on the pause menu's resume button (which covers the
// pause button while it is open) resumes it. One key press taps at most one control of the
// scene: the first reachable one in scene order.
#include <string>

#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class KeyShortcut : public Component {
 public:
  std::string key;  // a key name as the input holds it ("Escape"); empty: none

  void frameTick() override;
  static void describe(ComponentFields<KeyShortcut>& f);
};

}  // namespace wr
