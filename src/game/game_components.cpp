/*
 * Runs the subsystems' registration functions one after another, behind a static flag that makes
 * every later call return at once.
 */
#include "game/game_components.h"

#include "platform/platform_components.h"

namespace wr {

void registerGameComponents() {
  static bool done = false;
  if (done) return;
  done = true;
  registerPlatformComponents();
  registerRaceComponents();
  registerVehicleComponents();
  registerCameraComponents();
  registerMinigameComponents();
  registerFrontendComponents();
  registerAdsComponents();
  registerTrafficComponents();
}

}  // namespace wr
