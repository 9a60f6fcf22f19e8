#pragma once
// Opacity and interactivity for an element and everything below it. Groups nest: opacities
// multiply, and one group that is not interactable makes every control below it not respond.
#include "platform/component.h"

namespace wr {

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  static void describe(ComponentFields<CanvasGroup>& f);

  // Whether the group shows and takes pointers now.
  bool open() const { return alpha > 0 && interactable && blocksRaycasts; }
  // Whether it opened less than `seconds` of real time ago. The game opens a group by writing its
  // fields; the group sees that at its late tick, and until then an open group counts as just opened.
  bool openedWithin(double seconds) const;
  void lateTick() override;

 private:
  bool wasOpen_ = false;
  double openedAt_ = 0;  // real seconds since start
};

// Combined opacity and interactivity of an object from the groups above it (itself included).
float effectiveAlpha(const class SceneObject& o);
bool effectivelyInteractable(const class SceneObject& o);
// False when a group at or above the object lets pointers through (blocksRaycasts off).
bool effectivelyBlocksRaycasts(const class SceneObject& o);

}  // namespace wr
