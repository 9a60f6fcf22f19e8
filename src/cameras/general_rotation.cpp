/*
 * Adds the same turn at each physics tick, so the spin follows the tick count and not the drawn
 * frame rate.
 */
#include "cameras/general_rotation.h"

namespace wr {

void GeneralRotation::physicsTick() { transform().rotate(Vec3(rotationSpeedX, rotationSpeedY, rotationSpeedZ), Space::Self); }

void GeneralRotation::describe(ComponentFields<GeneralRotation>& f) {
  f.field("rotationSpeedX", &GeneralRotation::rotationSpeedX)
      .field("rotationSpeedY", &GeneralRotation::rotationSpeedY)
      .field("rotationSpeedZ", &GeneralRotation::rotationSpeedZ);
}

}  // namespace wr
