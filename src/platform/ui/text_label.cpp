/*
 * Lists the label's data members under their own names; a member added to the class stays out of
 * this list until named here.
 */
#include "platform/ui/text_label.h"

#include "platform/component_registry.h"

namespace wr {

void TextLabel::describe(ComponentFields<TextLabel>& f) {
  f.field("text", &TextLabel::text)
      .field("fontSize", &TextLabel::fontSize)
      .field("color", &TextLabel::color)
      .field("align", &TextLabel::align)
      .field("bold", &TextLabel::bold)
      .field("outlineWidth", &TextLabel::outlineWidth)
      .field("outlineColor", &TextLabel::outlineColor);
}

}  // namespace wr
