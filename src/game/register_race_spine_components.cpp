/*
 * Adds the types that carry the race itself, from mission control through the player's vehicle to
 * the cameras, to the same global registry as the front-end and race flow functions.
 * registerGameComponents does not call this function directly, so another caller has to run it
 * before a scene naming these types is loaded.
 */
#include "cameras/camera_look_at.h"
#include "cameras/look_at_target.h"
#include "cameras/minimap.h"
#include "cameras/minimap_camera_no_shadows.h"
#include "cameras/smooth_follow.h"
#include "frontend/scene_advance.h"
#include "platform/component_registry.h"
#include "race/finish_trigger.h"
#include "race/mission_settings.h"
#include "race/race_controller.h"
#include "vehicle/car_controller.h"
#include "vehicle/car_driving.h"
#include "vehicle/car_user_control.h"
#include "vehicle/car_wheel.h"

namespace wr {

// The race controller, missions and finish zones, the player's vehicle and the cameras.
void registerRaceSpineComponents() {
  ComponentRegistry& r = ComponentRegistry::global();
  r.add<RaceController>("RaceController");
  r.add<MissionSettings>("MissionSettings");
  r.add<FinishTrigger>("FinishTrigger");
  r.add<CarController>("CarController");
  r.add<CarUserControl>("CarUserControl");
  r.add<CarDriving>("CarDriving");
  r.add<CarWheel>("CarWheel");
  r.add<SmoothFollow>("SmoothFollow");
  r.add<CameraLookAt>("CameraLookAt");
  r.add<LookAtTarget>("LookAtTarget");
  r.add<Minimap>("Minimap");
  r.add<MinimapCameraNoShadows>("MinimapCameraNoShadows");
  // A front-end type that registerFrontendComponents also adds; both lines have to use the same
  // string.
  r.add<SceneAdvance>("SceneAdvance");
}

}  // namespace wr
