/*
 * Adds the touch controls and the key shortcut to the global component registry, each under its
 * class name as a string.
 */
#include "platform/component_registry.h"
#include "platform/input/key_shortcut.h"
#include "platform/input/touch_axis_control.h"
#include "platform/input/touch_button_control.h"
#include "platform/platform_components.h"

namespace wr {

void registerInputComponents() {
  auto& r = ComponentRegistry::global();
  r.add<TouchAxisControl>("TouchAxisControl");
  r.add<TouchButtonControl>("TouchButtonControl");
  r.add<KeyShortcut>("KeyShortcut");
}

}  // namespace wr
