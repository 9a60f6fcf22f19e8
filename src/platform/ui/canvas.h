#pragma once
// The root of a UI: scales its reference resolution to the screen (matching width and height by
// `matchWidthOrHeight`), so that a layout works on phones of any aspect ratio. Elements below it
// draw in scene order, later ones on top.
//
// On a display whose density is known (Engine::displayDpi) and with `referenceDpi` set, the
// canvas scales up further where a reference pixel would otherwise come out smaller than
// 1/referenceDpi inch: a phone's small, dense screen keeps its touch targets a thumb's size in
// millimetres. It never scales so far that its reference area shrinks below `minReferenceSize`,
// the smallest the layout is made to fit, and never below the screen's own scale, so a desktop
// window of ordinary density lays out as it did without.
#include "platform/component.h"
#include "platform/math.h"

namespace wr {

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;  // 0 width, 1 height
  int sortOrder = 0;
  float referenceDpi = 0;       // reference pixels per inch at the smallest; 0 ignores the density
  Vec2 minReferenceSize{0, 0};  // reference pixels the density leaves the canvas at least, each way
  // Canvases from this sort order up are drawn after the overlay pass too: a full-screen advert
  // covers the minimap and everything else the game draws.
  static constexpr int kAboveOverlay = 1000;
  // Screen pixels per reference pixel for a screen size, on the engine's display.
  float scaleFor(int screenWidth, int screenHeight) const;
  // The same on a display of `dpi` pixels per inch (0: unknown).
  float scaleFor(int screenWidth, int screenHeight, float dpi) const;
  static void describe(ComponentFields<Canvas>& f);
};

// The nearest canvas at or above an object, or null.
Canvas* canvasOf(const SceneObject& o);

}  // namespace wr
