#pragma once
// What the garage shows of a vehicle beside its model: its name and its three stat bars, as the
// scene sets them (0 to 10).
#include <string>

#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class CarStats : public Component {
 public:
  std::string carName;  // "Crane Truck"
  int speed = 0;
  int power = 0;
  int steering = 0;

  static void describe(ComponentFields<CarStats>& f) {
    f.field("carName", &CarStats::carName)
        .field("speed", &CarStats::speed)
        .field("power", &CarStats::power)
        .field("steering", &CarStats::steering);
  }
};

}  // namespace wr
