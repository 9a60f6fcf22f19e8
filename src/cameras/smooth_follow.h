#pragma once
// The chase camera: trails the object tagged "Target" at a fixed horizontal distance, eases
// towards its heading and height, and looks at it.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class SmoothFollow : public Component {
 public:
  void begin() override;
  void lateTick() override;
  Transform* followed() const { return target; }
  static void describe(ComponentFields<SmoothFollow>& f);

 private:
  Transform* target = nullptr;  // the object tagged "Target"
  float distance = 17;          // world units behind the target, horizontally
  float height = 5;             // world units above the target
  float heightDamping = 1;      // per second
  float rotationDamping = 4;    // per second
};

}  // namespace wr
