#pragma once
// The screen rectangle of a UI element, laid out against its parent's rectangle (the canvas at
// the top): anchors as fractions of the parent, an offset and a size in reference pixels.
#include "platform/component.h"
#include "platform/math.h"
#include "platform/overlay.h"

namespace wr {

class UiRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};  // (0,0) is the parent's bottom left, (1,1) its top right
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};  // reference pixels, y up
  Vec2 sizeDelta{100, 100};     // reference pixels added to the anchors' span

  // The laid-out rectangle in screen pixels (origin top left, y down) for a screen size.
  ScreenRect screenRect(int screenWidth, int screenHeight) const;
  static void describe(ComponentFields<UiRect>& f);
};

// The screen rectangle of any UI object: its UiRect's, or its parent's when it has none (the
// whole screen at a canvas or at the top).
ScreenRect uiScreenRect(const SceneObject& o, int screenWidth, int screenHeight);
// Screen pixels per reference pixel for an object: the scale of the canvas above it, 1 without one.
float uiScale(const SceneObject& o, int screenWidth, int screenHeight);
inline bool rectContains(const ScreenRect& r, float x, float y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

}  // namespace wr
