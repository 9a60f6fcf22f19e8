/*
 * Keeps a gauge's value within its range and turns it into a 0..1 share.
 */
#include "platform/ui/slider.h"

#include <algorithm>

#include "platform/component_registry.h"

namespace wr {

void Slider::setValue(float v) {
  // A range given the wrong way round still clamps between its two ends.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  value = std::clamp(v, lo, hi);
}

void Slider::setMaxValue(float m) {
  maxValue = m;
  // Clamps again: lowering the maximum from 10 to 4 pulls a value of 7 down to 4.
  setValue(value);
}

float Slider::normalized() const {
  // An empty range would divide by zero. A reversed one works: from 10 to 0, value 7.5 gives 0.25.
  if (maxValue == minValue) return 0;
  return math::clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::describe(ComponentFields<Slider>& f) {
  f.field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("value", &Slider::value)
      .field("fillColor", &Slider::fillColor)
      .field("backgroundColor", &Slider::backgroundColor);
  f.inspectValue("normalized", [](const Slider& s) { return s.normalized(); });
}

}  // namespace wr
