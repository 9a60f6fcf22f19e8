#include "ads/facebook_ads.h"

#include "frontend/loading_ads.h"
#include "platform/scene.h"

namespace wr {

const InterstitialRules& FacebookAds::rules() {
  using enum AdStep;
  static const InterstitialRules r = [] {
    auto r = InterstitialRules::menuFamily({});
    // Shown as soon as it loads: AdMob was not ready at four seconds and may never answer.
    r.audienceLoaded = {Log, MarkLoaded, ShowAudience};
    r.audienceFailed = {Log, Release, GoOn};
    r.audienceClicked = {Log, Release, GoOn};
    r.audienceClosed = {Log, Release, GoOn};
    r.audienceMissing = WhenNothingShown::GoOn;
    return r;
  }();
  return r;
}

FacebookAds::FacebookAds() : InterstitialManager(rules()) {}

void FacebookAds::begin() {
  loadingAds = scene().findComponent<LoadingAds>();
  InterstitialManager::begin();
}

void FacebookAds::takeIdentifiers() {
  if (found(loadingAds, "the LoadingAds")) facebookInterstitial1 = loadingAds->facebookInterstitial1;
}

void FacebookAds::goOn() {
  // An advert of ours still on screen leads on by itself when it ends; AdMob failing late
  // must not pull the menu in underneath it.
  if (audienceOnScreen()) return;
  if (found(loadingAds, "the LoadingAds")) loadingAds->LoadMainMenu();
}

void FacebookAds::describe(ComponentFields<FacebookAds>& f) {
  f.inspect<bool>("isLoaded", &FacebookAds::isLoaded)
      .inspectValue("onScreen", [](const FacebookAds& a) { return a.audienceOnScreen(); });
}

}  // namespace wr
