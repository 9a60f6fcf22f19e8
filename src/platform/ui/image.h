#pragma once
// A rectangle filled with a colour, or a sprite from a texture tinted by the colour.
#include <string>

#include "platform/component.h"
#include "platform/enum_range.h"
#include "platform/math.h"

namespace wr {

class Texture;

// How much of an image is drawn: all of it, a share from the left (a bar), or a share of a disc
// clockwise from the top (a progress ring when `ringWidth` is above 0, a round face at 1).
enum class ImageFill { Whole = 0, Horizontal = 1, Radial = 2 };
template <> struct EnumRange<ImageFill> { static constexpr int count = 3; };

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
  ImageFill fillMethod = ImageFill::Whole;
  float fillAmount = 1;  // 0..1, the share drawn by Horizontal and Radial
  // Radial only: the ring's width as a share of the radius; 0 fills the whole disc.
  float ringWidth = 0;

  void setSprite(const Texture* t) { sprite = t; }
  void created() override;
  static void describe(ComponentFields<Image>& f);
};

}  // namespace wr
