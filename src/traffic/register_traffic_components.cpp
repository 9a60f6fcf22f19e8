#include "game/game_components.h"
#include "platform/component_registry.h"
#include "platform/physics/physics_world.h"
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
  // A traffic car's solid body meets nothing as a trigger: its Shell alone reports the road,
  // barriers, zones and terrain, so that every volume is entered and left once per car.
  for (int layer = 0; layer < 32; ++layer) PhysicsWorld::setLayerCollision(kTrafficBodyLayer, layer, false);
}

}  // namespace wr
