/*
 * Adds the component types for the race's display, money, mini-games, moving scenery and adverts
 * to the global registry, each under its own string. registerGameComponents does not call this
 * function itself, so these types are known only once another caller has run it. The calls do not
 * use each other's results.
 */
#include "ads/in_game_ads.h"
#include "cameras/er_lights.h"
#include "cameras/general_rotation.h"
#include "cameras/moving_object_infinite.h"
#include "cameras/ping_pong_move.h"
#include "cameras/random_material_color.h"
#include "cameras/siren_control.h"
#include "minigames/crane_control.h"
#include "minigames/fire_hose_control.h"
#include "minigames/hose.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/component_registry.h"
#include "race/earnings_controller.h"
#include "race/game_controller.h"
#include "race/on_screen_display.h"
#include "race/player_wealth.h"

namespace wr {

// The in-race display, earnings, game controller, crane, fire hose, scenery movers and ads.
void registerRaceFlowComponents() {
  auto& r = ComponentRegistry::global();
  r.add<OnScreenDisplay>("OnScreenDisplay");
  r.add<EarningsController>("EarningsController");
  r.add<PlayerWealth>("PlayerWealth");
  r.add<GameController>("GameController");
  r.add<CraneControl>("CraneControl");
  r.add<FireHoseControl>("FireHoseControl");
  r.add<Hose>("Hose");
  r.add<GeneralRotation>("GeneralRotation");
  r.add<PingPongMove>("PingPongMove");
  r.add<MovingObjectInfinite>("MovingObjectInfinite");
  r.add<RandomMaterialColor>("RandomMaterialColor");
  r.add<ERLights>("ERLights");
  r.add<SirenControl>("SirenControl");
  r.add<InGameAds>("InGameAds");
  // The string leaves out the ads namespace, so a scene file names this type without it.
  r.add<ads::SimulatedInterstitial>("SimulatedInterstitial");
}

}  // namespace wr
