/*
 * Finds the dumper once at begin and turns towards it each frame; without one the rotation stays.
 */
#include "cameras/camera_look_at.h"

#include "platform/scene.h"

namespace wr {

void CameraLookAt::begin() {
  SceneObject* dumper = scene().find("SiteDumper");
  target = dumper ? &dumper->transform() : nullptr;
}

void CameraLookAt::frameTick() {
  if (target) transform().lookAt(*target);
}

}  // namespace wr
