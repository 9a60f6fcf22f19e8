#pragma once
// A rectangle filled with a colour, or a sprite from a texture tinted by the colour.
#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace wr {

class Texture;

class Image : public Component {
 public:
  Color color{1, 1, 1, 1};
  std::string spritePath;  // asset path of the texture, empty for a plain colour
  const Texture* sprite = nullptr;
  bool rounded = false;    // draw with rounded corners (buttons, panels)

  void setSprite(const Texture* t) { sprite = t; }
  void created() override;
  static void describe(ComponentFields<Image>& f);
};

}  // namespace wr
