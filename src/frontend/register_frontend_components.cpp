#include "frontend/audio_controller.h"
#include "frontend/auto_quality.h"
#include "frontend/button_level.h"
#include "frontend/buy_car.h"
#include "frontend/car_possession_status.h"
#include "frontend/car_selection.h"
#include "frontend/car_stats.h"
#include "frontend/garage_framing.h"
#include "frontend/initialization.h"
#include "frontend/level_selection.h"
#include "frontend/loading_ads.h"
#include "frontend/main_menu_controller.h"
#include "frontend/next_level.h"
#include "frontend/progress_check.h"
#include "frontend/scene_advance.h"
#include "game/game_components.h"
#include "platform/component_registry.h"

namespace wr {

// The screens before the race.
void registerFrontendComponents() {
  ComponentRegistry& r = ComponentRegistry::global();
  r.add<ProgressCheck>("ProgressCheck");
  r.add<Initialization>("Initialization");
  r.add<SceneAdvance>("SceneAdvance");
  r.add<LoadingAds>("LoadingAds");
  r.add<NextLevel>("NextLevel");
  r.add<MainMenuController>("MainMenuController");
  r.add<AudioController>("AudioController");
  r.add<CarPossessionStatus>("CarPossessionStatus");
  r.add<CarStats>("CarStats");
  r.add<CarSelection>("CarSelection");
  r.add<BuyCar>("BuyCar");
  r.add<GarageFraming>("GarageFraming");
  r.add<LevelSelection>("LevelSelection");
  r.add<ButtonLevel>("ButtonLevel");
  r.add<AutoQuality>("AutoQuality");
}

}  // namespace wr
