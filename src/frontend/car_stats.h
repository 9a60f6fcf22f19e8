#pragma once
// A garage vehicle's three stat bars, as the scene sets them (0 to 10).
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class CarStats : public Component {
 public:
  int speed = 0;
  int power = 0;
  int steering = 0;

  static void describe(ComponentFields<CarStats>& f) {
    f.field("speed", &CarStats::speed).field("power", &CarStats::power).field("steering", &CarStats::steering);
  }
};

}  // namespace wr
