#include "cameras/look_at_target.h"

#include "platform/scene.h"

namespace wr {

void LookAtTarget::begin() { target = scene().findWithTag("Finish"); }

void LookAtTarget::frameTick() {
  // The level is switched on as the race begins: its route is looked for at the first frame.
  if (!lookedForRoute_) {
    lookedForRoute_ = true;
    for (SceneObject* o : scene().allObjects())
      if (o->name() == "PlayerRoute" && o->activeInHierarchy()) route_.follow(o);
  }
  // Found by tag at the start and moved between the zones by the race.
  if (!found(target, "an object tagged \"Finish\"")) return;
  const Vec3 at = transform().position();
  if (route_.leads(at)) {
    Vec3 ahead = route_.aim(at, kRouteLookAhead);
    ahead.y = at.y;
    transform().lookAt(ahead);
    return;
  }
  transform().lookAt(target->transform());
}

}  // namespace wr
