#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/component_registry.h"

namespace wr {

float Canvas::scaleFor(int screenWidth, int screenHeight) const {
  // A degenerate screen or reference (a minimised window) keeps the layout at one to one rather
  // than producing zero or infinite scales.
  if (screenWidth <= 0 || screenHeight <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  // Blending in log space keeps the scale halfway between the two ratios as a geometric mean, so
  // that doubling the width and halving the height cancel out at match 0.5.
  const float match = math::clamp01(matchWidthOrHeight);
  const float logW = std::log(float(screenWidth) / referenceResolution.x);
  const float logH = std::log(float(screenHeight) / referenceResolution.y);
  return std::exp(logW + (logH - logW) * match);
}

Canvas* canvasOf(const SceneObject& o) { return o.getComponentInParent<Canvas>(); }

void Canvas::describe(ComponentFields<Canvas>& f) {
  f.field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("sortOrder", &Canvas::sortOrder);
}

}  // namespace wr
