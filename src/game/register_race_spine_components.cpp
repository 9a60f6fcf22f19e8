#include "platform/component_registry.h"

namespace wr {

// The race controller, missions and finish zones, the player's vehicle and the cameras.
void registerRaceSpineComponents() {}

}  // namespace wr
