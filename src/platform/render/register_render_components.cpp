/*
 * Adds the camera, light and mesh renderer types to the global component registry under the names
 * given here.
 */
#include "platform/component_registry.h"
#include "platform/platform_components.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"

namespace wr {

void registerRenderComponents() {
  auto& r = ComponentRegistry::global();
  r.add<Camera>("Camera");
  r.add<Light>("Light");
  r.add<MeshRenderer>("MeshRenderer");
}

}  // namespace wr
