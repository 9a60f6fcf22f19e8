#pragma once
// The root of a UI: scales its reference resolution to the screen (matching width and height by
// `matchWidthOrHeight`), so that a layout works on phones of any aspect ratio. Elements below it
// draw in scene order, later ones on top.
#include "platform/component.h"
#include "platform/math.h"

namespace wr {

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;  // 0 width, 1 height
  int sortOrder = 0;
  // Canvases from this sort order up are drawn after the overlay pass too: a full-screen advert
  // covers the minimap and everything else the game draws.
  static constexpr int kAboveOverlay = 1000;
  // Screen pixels per reference pixel for a screen size.
  float scaleFor(int screenWidth, int screenHeight) const;
  static void describe(ComponentFields<Canvas>& f);
};

// The nearest canvas at or above an object, or null.
Canvas* canvasOf(const SceneObject& o);

}  // namespace wr
