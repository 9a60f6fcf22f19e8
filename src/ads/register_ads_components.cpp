#include "ads/in_game_ads.h"
#include "game/game_components.h"
#include "platform/component_registry.h"

namespace wr {

// The interstitial managers.
void registerAdsComponents() {
  ComponentRegistry& r = ComponentRegistry::global();
  r.add<InGameAds>("InGameAds");
}

}  // namespace wr
