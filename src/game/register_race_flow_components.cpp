#include "platform/component_registry.h"

namespace wr {

// The in-race display, earnings, game controller, crane, fire hose, scenery movers and ads.
void registerRaceFlowComponents() {}

}  // namespace wr
