/*
 * Passes the unlit flag to the object's own camera once, at begin.
 */
#include "cameras/minimap_camera_no_shadows.h"

#include "platform/render/camera.h"

namespace wr {

void MinimapCameraNoShadows::begin() {
  if (auto* camera = getComponent<Camera>()) camera->setReplacementShader(unlitShader);
}

}  // namespace wr
