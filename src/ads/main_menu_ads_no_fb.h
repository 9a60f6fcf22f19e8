#pragma once
// The main menu's manager without the Audience Network: one AdMob interstitial, requested half a
// second after the menu opens; the buttons show it when it is loaded, then act at once.
#include "ads/main_menu_ads.h"

namespace wr {

class MainMenuAdsNoFB : public MainMenuAds {
 public:
  MainMenuAdsNoFB();

  static const InterstitialRules& rules();
  static void describe(ComponentFields<MainMenuAdsNoFB>& f);

 protected:
  void showAdvert() override { AdMobInterstitial(); }
};

}  // namespace wr
