#include "platform/ui/canvas_group.h"

#include "platform/component_registry.h"
#include "platform/scene.h"
#include "platform/math.h"

namespace wr {

namespace {

// Calls `visit` for every enabled group at or above `o`, nearest first, until it returns false.
// It runs for every UI element at every frame, so it walks the components in place.
template <class F> void forEachGroup(const SceneObject& o, F&& visit) {
  for (const SceneObject* p = &o; p; p = p->parent())
    for (const auto& c : p->components())
      if (const auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->isEnabled() && !visit(*g)) return;
}

}  // namespace

float effectiveAlpha(const SceneObject& o) {
  float alpha = 1;
  forEachGroup(o, [&](const CanvasGroup& g) {
    alpha *= math::clamp01(g.alpha);
    return alpha > 0;
  });
  return alpha;
}

bool effectivelyInteractable(const SceneObject& o) {
  bool on = true;
  forEachGroup(o, [&](const CanvasGroup& g) { return on = g.interactable; });
  return on;
}

bool effectivelyBlocksRaycasts(const SceneObject& o) {
  bool on = true;
  forEachGroup(o, [&](const CanvasGroup& g) { return on = g.blocksRaycasts; });
  return on;
}

bool CanvasGroup::openedWithin(double seconds) const {
  if (!open()) return false;
  return !wasOpen_ || object().scene().realTime() - openedAt_ < seconds;
}

void CanvasGroup::lateTick() {
  const bool now = open();
  if (now && !wasOpen_) openedAt_ = object().scene().realTime();
  wasOpen_ = now;
}

void CanvasGroup::describe(ComponentFields<CanvasGroup>& f) {
  f.field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

}  // namespace wr
