/*
 * Narrows the shared menu rules to AdMob alone and inherits the button actions from MainMenuAds.
 */
#include "ads/main_menu_ads_no_fb.h"

namespace wr {

const InterstitialRules& MainMenuAdsNoFB::rules() {
  static const InterstitialRules r = [] {
    // The wait follows Initialize, so the half second passes between initialising and requesting.
    // Without a LoadAudience step, this start-up never loads an Audience Network interstitial.
    auto r = InterstitialRules::menuFamily({{AdStartStep::Initialize}, {AdStartStep::Wait, 0.5}, {AdStartStep::RequestAdMob}});
    r.readsAudienceKeys = false;
    return r;
  }();
  return r;
}

MainMenuAdsNoFB::MainMenuAdsNoFB() : MainMenuAds(rules()) {}

void MainMenuAdsNoFB::describe(ComponentFields<MainMenuAdsNoFB>& f) {
  using A = MainMenuAdsNoFB;
  f.inspectValue("adMobLoaded", [](const A& a) { return a.interstitialAdMob && a.interstitialAdMob->IsLoaded(); })
      .action("PlayButtonAd", &A::PlayButtonAd)
      .action("OptionsButtonAd", &A::OptionsButtonAd)
      .action("QuitButtonAd", &A::QuitButtonAd);
}

}  // namespace wr
