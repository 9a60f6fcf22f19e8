#pragma once
// Marks a speed-limit zone: a trigger volume tagged "BrakeZone" carries one, and a traffic car
// entering the volume while on the road takes the limit as its top speed. No behaviour of its own.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class MaxSpeedLimiter : public Component {
 public:
  float maxSpeedLimit = 0;  // traffic speed unit (see CarPropEngine); 0 stops the motor in the zone

  static void describe(ComponentFields<MaxSpeedLimiter>& f);
};

}  // namespace wr
