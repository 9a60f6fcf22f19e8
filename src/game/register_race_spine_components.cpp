#include "cameras/camera_look_at.h"
#include "cameras/look_at_target.h"
#include "cameras/minimap.h"
#include "cameras/minimap_camera_no_shadows.h"
#include "cameras/smooth_follow.h"
#include "frontend/scene_advance.h"
#include "platform/component_registry.h"
#include "race/mission_settings.h"

namespace wr {

// The race controller, missions and finish zones, the player's vehicle and the cameras.
void registerRaceSpineComponents() {
  ComponentRegistry& r = ComponentRegistry::global();
  r.add<MissionSettings>("MissionSettings");
  r.add<SmoothFollow>("SmoothFollow");
  r.add<CameraLookAt>("CameraLookAt");
  r.add<LookAtTarget>("LookAtTarget");
  r.add<Minimap>("Minimap");
  r.add<MinimapCameraNoShadows>("MinimapCameraNoShadows");
  r.add<SceneAdvance>("SceneAdvance");
}

}  // namespace wr
