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
  std::string spritePath;  // asset path of the texture ("textures/logo.png", "rt:NAME:WxH"), empty for a plain colour
  // Set by code, or loaded from spritePath when the image is created (null if that failed).
  const Texture* sprite = nullptr;
  bool rounded = false;    // draw with rounded corners (buttons, panels)
  // Stops pointers reaching controls drawn below it (a panel over the menu); a press on it goes
  // to the nearest control at or above it (a button's own face or icon).
  bool raycastTarget = true;

  void setSprite(const Texture* t) { sprite = t; }
  void created() override;
  static void describe(ComponentFields<Image>& f);
};

}  // namespace wr
