#pragma once
// A directional light (sun, with ambient) or a point light (with range).
#include "platform/component.h"
#include "platform/enum_range.h"
#include "platform/math.h"

namespace wr {

enum class LightType { Directional = 0, Point = 1 };
template <> struct EnumRange<LightType> { static constexpr int count = 2; };

class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;              // point lights, metres
  Color ambient{0.35f, 0.35f, 0.4f, 1};  // directional lights
  static void describe(ComponentFields<Light>& f);
};

}  // namespace wr
