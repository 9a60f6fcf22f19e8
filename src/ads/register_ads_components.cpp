/*
 * Enters the interstitial managers in the global component registry, each under a string equal to
 * its class name.
 */
#include "ads/facebook_ads.h"
#include "ads/google_ads.h"
#include "ads/in_game_ads.h"
#include "ads/main_menu_ads.h"
#include "ads/main_menu_ads_no_fb.h"
#include "ads/select_level_ads.h"
#include "ads/select_level_ads_no_fb.h"
#include "game/game_components.h"
#include "platform/component_registry.h"

namespace wr {

// The interstitial managers.
void registerAdsComponents() {
  // Bound by reference, so the entries land in the global registry itself and not in a copy.
  ComponentRegistry& r = ComponentRegistry::global();
  r.add<InGameAds>("InGameAds");
  r.add<MainMenuAds>("MainMenuAds");
  r.add<MainMenuAdsNoFB>("MainMenuAdsNoFB");
  r.add<SelectLevelAds>("SelectLevelAds");
  r.add<SelectLevelAdsNoFB>("SelectLevelAdsNoFB");
  r.add<GoogleAds>("GoogleAds");
  r.add<FacebookAds>("FacebookAds");
}

}  // namespace wr
