#include "game/game_components.h"
#include "platform/component_registry.h"
#include "traffic/car_prop_engine.h"
#include "traffic/give_way_zone.h"
#include "traffic/max_speed_limiter.h"
#include "traffic/path.h"
#include "traffic/traffic_keep_out.h"

namespace wr {

// The AI traffic: the cars, their loops, the speed-limit zones, the give-way lines and the ground kept free of traffic.
void registerTrafficComponents() {
  ComponentRegistry& r = ComponentRegistry::global();
  r.add<CarPropEngine>("CarPropEngine");
  r.add<MaxSpeedLimiter>("MaxSpeedLimiter");
  r.add<Path>("Path");
  r.add<GiveWayZone>("GiveWayZone");
  r.add<TrafficKeepOut>("TrafficKeepOut");
}

}  // namespace wr
