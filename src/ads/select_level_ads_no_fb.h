#pragma once
// Level selection's manager without the Audience Network: one AdMob interstitial, requested a
// tenth of a second after the screen opens; otherwise as SelectLevelAds.
#include "ads/select_level_ads.h"

namespace wr {

class SelectLevelAdsNoFB : public SelectLevelAds {
 public:
  SelectLevelAdsNoFB();

  static const InterstitialRules& rules();
  static void describe(ComponentFields<SelectLevelAdsNoFB>& f);
};

}  // namespace wr
