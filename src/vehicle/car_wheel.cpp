/*
 * Overwrites the object's world position and rotation with the collider's each frame, or leaves
 * them alone while no collider is assigned.
 */
#include "vehicle/car_wheel.h"

#include "platform/physics/wheel_collider.h"
#include "platform/transform.h"

namespace wr {

void CarWheel::frameTick() {
  if (!targetWheel) return;
  targetWheel->getWorldPose(wheelPosition, wheelRotation);
  transform().setPositionAndRotation(wheelPosition, wheelRotation);
}

void CarWheel::describe(ComponentFields<CarWheel>& f) { f.field("targetWheel", &CarWheel::targetWheel); }

}  // namespace wr
