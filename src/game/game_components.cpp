#include "game/game_components.h"

#include "platform/platform_components.h"

namespace wr {

void registerRaceSpineComponents();
void registerRaceFlowComponents();

void registerGameComponents() {
  static bool done = false;
  if (done) return;
  done = true;
  registerPlatformComponents();
  registerRaceSpineComponents();
  registerRaceFlowComponents();
}

}  // namespace wr
