#include "cameras/look_at_target.h"

#include "platform/scene.h"

namespace wr {

void LookAtTarget::begin() { target = scene().findWithTag("Finish"); }

void LookAtTarget::frameTick() {
  // Found by tag at the start and moved between the zones by the race.
  if (found(target, "an object tagged \"Finish\"")) transform().lookAt(target->transform());
}

}  // namespace wr
