#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/component_registry.h"
#include "platform/engine.h"

namespace wr {

float Canvas::scaleFor(int screenWidth, int screenHeight) const {
  return scaleFor(screenWidth, screenHeight, attached() ? engine().displayDpi() : 0.0f);
}

float Canvas::scaleFor(int screenWidth, int screenHeight, float dpi) const {
  // A degenerate screen or reference (a minimised window) keeps the layout at one to one rather
  // than producing zero or infinite scales.
  if (screenWidth <= 0 || screenHeight <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  // Blending in log space keeps the scale halfway between the two ratios as a geometric mean, so
  // that doubling the width and halving the height cancel out at match 0.5.
  const float match = math::clamp01(matchWidthOrHeight);
  const float logW = std::log(float(screenWidth) / referenceResolution.x);
  const float logH = std::log(float(screenHeight) / referenceResolution.y);
  const float pixels = std::exp(logW + (logH - logW) * match);
  if (!(referenceDpi > 0) || !(dpi > 0)) return pixels;
  // Grown for the density, but only as far as the reference area still holds the layout.
  float grown = dpi / referenceDpi;
  if (minReferenceSize.x > 0) grown = std::min(grown, float(screenWidth) / minReferenceSize.x);
  if (minReferenceSize.y > 0) grown = std::min(grown, float(screenHeight) / minReferenceSize.y);
  return std::max(pixels, grown);
}

Canvas* canvasOf(const SceneObject& o) { return o.getComponentInParent<Canvas>(); }

void Canvas::describe(ComponentFields<Canvas>& f) {
  f.field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("sortOrder", &Canvas::sortOrder)
      .field("referenceDpi", &Canvas::referenceDpi)
      .field("minReferenceSize", &Canvas::minReferenceSize);
}

}  // namespace wr
