#include "game/game_components.h"

#include "platform/platform_components.h"

namespace wr {

void registerGameComponents() {
  registerPlatformComponents();
}

}  // namespace wr
