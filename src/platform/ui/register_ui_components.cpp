/*
 * Adds the UI component types to the global component registry, each under a string equal to its
 * class name.
 */
#include "platform/component_registry.h"
#include "platform/platform_components.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_rect.h"

namespace wr {

void registerUiComponents() {
  auto& r = ComponentRegistry::global();
  r.add<Canvas>("Canvas");
  r.add<UiRect>("UiRect");
  r.add<CanvasGroup>("CanvasGroup");
  r.add<TextLabel>("TextLabel");
  r.add<Image>("Image");
  r.add<Button>("Button");
  r.add<Toggle>("Toggle");
  r.add<Slider>("Slider");
}

}  // namespace wr
