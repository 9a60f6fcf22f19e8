#include "game/game_components.h"
#include "platform/component_registry.h"
#include "traffic/car_prop_engine.h"
#include "traffic/max_speed_limiter.h"
#include "traffic/path.h"

namespace wr {

// The AI traffic: the cars, their loops and the speed-limit zones.
void registerTrafficComponents() {
  ComponentRegistry& r = ComponentRegistry::global();
  r.add<CarPropEngine>("CarPropEngine");
  r.add<MaxSpeedLimiter>("MaxSpeedLimiter");
  r.add<Path>("Path");
}

}  // namespace wr
