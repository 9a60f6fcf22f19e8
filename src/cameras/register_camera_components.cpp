#include "cameras/camera_look_at.h"
#include "cameras/camera_shake.h"
#include "cameras/er_lights.h"
#include "cameras/general_rotation.h"
#include "cameras/look_at_target.h"
#include "cameras/minimap.h"
#include "cameras/minimap_camera_no_shadows.h"
#include "cameras/moving_object_infinite.h"
#include "cameras/ping_pong_move.h"
#include "cameras/random_material_color.h"
#include "cameras/siren_control.h"
#include "cameras/smooth_follow.h"
#include "game/game_components.h"
#include "platform/component_registry.h"

namespace wr {

// Cameras, the minimap, scenery movers and vehicle lights.
void registerCameraComponents() {
  ComponentRegistry& r = ComponentRegistry::global();
  r.add<SmoothFollow>("SmoothFollow");
  r.add<CameraShake>("CameraShake");
  r.add<CameraLookAt>("CameraLookAt");
  r.add<LookAtTarget>("LookAtTarget");
  r.add<Minimap>("Minimap");
  r.add<MinimapCameraNoShadows>("MinimapCameraNoShadows");
  r.add<GeneralRotation>("GeneralRotation");
  r.add<PingPongMove>("PingPongMove");
  r.add<MovingObjectInfinite>("MovingObjectInfinite");
  r.add<RandomMaterialColor>("RandomMaterialColor");
  r.add<ERLights>("ERLights");
  r.add<SirenControl>("SirenControl");
}

}  // namespace wr
