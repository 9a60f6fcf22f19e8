/*
 * Reuses the level selection rules and buttons with the Audience Network taken out of the
 * start-up.
 */
#include "ads/select_level_ads_no_fb.h"

namespace wr {

const InterstitialRules& SelectLevelAdsNoFB::rules() {
  static const InterstitialRules r = [] {
    // A copy of the parent's table, so the changes below leave SelectLevelAds untouched. The AdMob
    // rows carry over, including going on when an advert closes or is missing.
    auto r = SelectLevelAds::rules();
    r.startUp = {{AdStartStep::Wait, 0.1}, {AdStartStep::Initialize}, {AdStartStep::RequestAdMob}};
    r.readsAudienceKeys = false;
    return r;
  }();
  return r;
}

SelectLevelAdsNoFB::SelectLevelAdsNoFB() : SelectLevelAds(rules()) {}

void SelectLevelAdsNoFB::describe(ComponentFields<SelectLevelAdsNoFB>& f) {
  using A = SelectLevelAdsNoFB;
  f.inspect<bool>("playGame", &A::playGame)
      .inspectValue("adMobLoaded", [](const A& a) { return a.interstitialAdMob && a.interstitialAdMob->IsLoaded(); })
      .action("PlayButtonAd", &A::PlayButtonAd)
      .action("MainMenuButtonAd", &A::MainMenuButtonAd);
}

}  // namespace wr
