#pragma once
// A horizontal gauge (the fuel gauge): value between minValue and maxValue.
#include "platform/component.h"
#include "platform/math.h"

namespace wr {

class Slider : public Component {
 public:
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  Color fillColor{0.95f, 0.75f, 0.1f, 1};
  Color backgroundColor{0.1f, 0.1f, 0.1f, 0.8f};

  void setValue(float v);  // clamped to minValue..maxValue
  void setMaxValue(float m);
  float normalized() const;
  // A scene value outside the range is pulled into it.
  void created() override { setValue(value); }
  static void describe(ComponentFields<Slider>& f);
};

}  // namespace wr
