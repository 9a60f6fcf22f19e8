#include "game/game_components.h"
#include "minigames/crane_control.h"
#include "minigames/crane_sounds.h"
#include "minigames/fire_hose_control.h"
#include "minigames/hose.h"
#include "platform/component_registry.h"

namespace wr {

// The crane and the fire hose.
void registerMinigameComponents() {
  ComponentRegistry& r = ComponentRegistry::global();
  r.add<CraneControl>("CraneControl");
  r.add<CraneSounds>("CraneSounds");
  r.add<FireHoseControl>("FireHoseControl");
  r.add<Hose>("Hose");
}

}  // namespace wr
