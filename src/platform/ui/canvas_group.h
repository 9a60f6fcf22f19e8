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
};

// Combined opacity and interactivity of an object from the groups above it (itself included).
float effectiveAlpha(const class SceneObject& o);
bool effectivelyInteractable(const class SceneObject& o);
// False when a group at or above the object lets pointers through (blocksRaycasts off).
bool effectivelyBlocksRaycasts(const class SceneObject& o);

}  // namespace wr
