#include "game/game_components.h"
#include "platform/component_registry.h"
#include "race/dumper_marker.h"
#include "race/earnings_controller.h"
#include "race/finish_trigger.h"
#include "race/game_controller.h"
#include "race/mission_hint.h"
#include "race/mission_settings.h"
#include "race/on_screen_display.h"
#include "race/player_wealth.h"
#include "race/race_controller.h"
#include "race/race_feedback.h"
#include "race/race_sounds.h"
#include "race/sand_hold_ring.h"
#include "race/speedometer.h"

namespace wr {

// The race controller, missions and finish zones, the in-race display, earnings and the game controller.
void registerRaceComponents() {
  ComponentRegistry& r = ComponentRegistry::global();
  r.add<RaceController>("RaceController");
  r.add<MissionSettings>("MissionSettings");
  r.add<FinishTrigger>("FinishTrigger");
  r.add<OnScreenDisplay>("OnScreenDisplay");
  r.add<EarningsController>("EarningsController");
  r.add<PlayerWealth>("PlayerWealth");
  r.add<GameController>("GameController");
  r.add<MissionHint>("MissionHint");
  r.add<SandHoldRing>("SandHoldRing");
  r.add<Speedometer>("Speedometer");
  r.add<DumperMarker>("DumperMarker");
  r.add<RaceSounds>("RaceSounds");
  r.add<RaceFeedback>("RaceFeedback");
}

}  // namespace wr
