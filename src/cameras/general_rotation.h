#pragma once
// Spins its object by fixed Euler angles about its own axes every physics tick (not scaled by
// the step length: degrees per second = value / 0.02).
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class GeneralRotation : public Component {
 public:
  float rotationSpeedX = 0;  // degrees per physics tick; a reversing traffic car sets 15
  float rotationSpeedY = 0;
  float rotationSpeedZ = 0;

  void physicsTick() override;
  static void describe(ComponentFields<GeneralRotation>& f);
};

}  // namespace wr
