#pragma once
// An on-screen text whose text the game sets.
#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/enum_range.h"
#include "platform/math.h"

namespace wr {

enum class TextAlign { Left = 0, Center = 1, Right = 2 };
template <> struct EnumRange<TextAlign> { static constexpr int count = 3; };

class TextLabel : public Component {
 public:
  std::string text;
  float fontSize = 32;  // reference pixels
  Color color{1, 1, 1, 1};
  TextAlign align = TextAlign::Center;
  bool bold = false;
  // A dark rim around each glyph keeps a label readable over any background (yellow digits over
  // a yellow truck); 0 draws none. Reference pixels.
  float outlineWidth = 0;
  Color outlineColor{0, 0, 0, 0.85f};

  // Copies into the label's own storage, so a label that changes its text often (a clock, a
  // hint) reuses the room it has instead of taking a new string each time.
  void setText(std::string_view t) { text.assign(t.data(), t.size()); }
  static void describe(ComponentFields<TextLabel>& f);
};

}  // namespace wr
