#include "frontend/initialization.h"
#include "frontend/scene_advance.h"
#include "game/game_components.h"
#include "platform/component_registry.h"

namespace wr {

// The screens before the race.
void registerFrontendComponents() {
  ComponentRegistry& r = ComponentRegistry::global();
  r.add<Initialization>("Initialization");
  r.add<SceneAdvance>("SceneAdvance");
}

}  // namespace wr
