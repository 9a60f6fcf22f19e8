#include "platform/ui/ui_rect.h"

#include "platform/component_registry.h"
#include "platform/ui/canvas.h"

namespace wr {

namespace {

ScreenRect wholeScreen(int w, int h) { return ScreenRect{0, 0, float(w), float(h)}; }

// The rectangle an object's children lay themselves out in.
ScreenRect containerRect(const SceneObject* o, int w, int h) {
  // Objects between UI elements that carry no rectangle of their own (grouping objects) pass
  // their parent's rectangle through; a canvas starts over at the whole screen.
  for (; o; o = o->parent()) {
    if (o->getComponent<Canvas>()) return wholeScreen(w, h);
    if (const UiRect* r = o->getComponent<UiRect>()) return r->screenRect(w, h);
  }
  return wholeScreen(w, h);
}

}  // namespace

ScreenRect UiRect::screenRect(int screenWidth, int screenHeight) const {
  const SceneObject& self = object();
  if (self.getComponent<Canvas>()) return wholeScreen(screenWidth, screenHeight);
  const ScreenRect parent = containerRect(self.parent(), screenWidth, screenHeight);
  const float scale = uiScale(self, screenWidth, screenHeight);

  // Work in the parent's frame with y up from its bottom edge, as the anchors are given.
  const Vec2 parentSize{parent.width, parent.height};
  const Vec2 aMin = anchorMin * parentSize;
  const Vec2 aMax = anchorMax * parentSize;
  const Vec2 size = (aMax - aMin) + sizeDelta * scale;
  const Vec2 pivotAt = aMin + (aMax - aMin) * pivot + anchoredPosition * scale;
  const Vec2 lowerLeft = pivotAt - size * pivot;

  ScreenRect r;
  r.x = parent.x + lowerLeft.x;
  r.y = parent.y + parent.height - (lowerLeft.y + size.y);
  r.width = size.x;
  r.height = size.y;
  return r;
}

ScreenRect uiScreenRect(const SceneObject& o, int screenWidth, int screenHeight) {
  if (const UiRect* r = o.getComponent<UiRect>()) return r->screenRect(screenWidth, screenHeight);
  return containerRect(&o, screenWidth, screenHeight);
}

float uiScale(const SceneObject& o, int screenWidth, int screenHeight) {
  const Canvas* c = canvasOf(o);
  return c ? c->scaleFor(screenWidth, screenHeight) : 1.0f;
}

void UiRect::describe(ComponentFields<UiRect>& f) {
  f.field("anchorMin", &UiRect::anchorMin)
      .field("anchorMax", &UiRect::anchorMax)
      .field("pivot", &UiRect::pivot)
      .field("anchoredPosition", &UiRect::anchoredPosition)
      .field("sizeDelta", &UiRect::sizeDelta);
}

}  // namespace wr
