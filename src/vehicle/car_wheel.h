#pragma once
// A visible wheel that copies the pose of its wheel collider every frame.
#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/math.h"

namespace wr {

class WheelCollider;

class CarWheel : public Component {
 public:
  WheelCollider* targetWheel = nullptr;  // set in the scene

  void frameTick() override;
  static void describe(ComponentFields<CarWheel>& f);

 private:
  Vec3 wheelPosition{0};
  Quat wheelRotation{1, 0, 0, 0};
};

}  // namespace wr
