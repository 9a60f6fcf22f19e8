/*
 * Switches the lamp renderers between two colours according to the brake input. begin() finds the
 * lamps and the source and paints the lamps dark; frameTick() then writes colours only when the
 * lit state flips.
 */
#include "platform/effects/brake_light.h"

#include <cmath>

#include "platform/component_registry.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene_object.h"

namespace wr {

void BrakeLight::begin() {
  if (lamps.empty())
    if (auto* own = getComponent<MeshRenderer>()) lamps.push_back(own);
  brakes_ = object().getComponentInParent<BrakeSignalSource>();
  if (!brakes_) log("no brake input above this object: the brake lamps stay dark");
  for (MeshRenderer* lamp : lamps)
    if (lamp) lamp->material().color = offColor;
}

void BrakeLight::frameTick() {
  const float input = brakes_ ? brakes_->brakeInput() : 0.0f;
  // A NaN or infinite input counts as not braking. The comparison is strict: at the default
  // threshold, 0.05 stays dark and 0.06 lights the lamps.
  const bool on = std::isfinite(input) && input > threshold;
  if (on == lit_) return;
  lit_ = on;
  for (MeshRenderer* lamp : lamps)
    if (lamp) lamp->material().color = on ? onColor : offColor;
}

void BrakeLight::describe(ComponentFields<BrakeLight>& f) {
  f.field("lamps", &BrakeLight::lamps)
      .field("offColor", &BrakeLight::offColor)
      .field("onColor", &BrakeLight::onColor)
      .field("threshold", &BrakeLight::threshold)
      .inspectValue("lit", [](const BrakeLight& b) { return b.lit(); });
}

}  // namespace wr
