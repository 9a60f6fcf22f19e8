/*
 * Faces whatever `target` holds at each frame; while it is null the rotation stays.
 */
#include "cameras/look_at_target.h"

#include "platform/scene.h"

namespace wr {

void LookAtTarget::begin() { target = scene().findWithTag("Finish"); }

void LookAtTarget::frameTick() {
  if (target) transform().lookAt(target->transform());
}

}  // namespace wr
