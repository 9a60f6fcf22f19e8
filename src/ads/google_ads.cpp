#include "ads/google_ads.h"

#include "ads/facebook_ads.h"
#include "frontend/loading_ads.h"
#include "platform/scene.h"

namespace wr {

const InterstitialRules& GoogleAds::rules() {
  using enum AdStep;
  static const InterstitialRules r = [] {
    auto r = InterstitialRules::menuFamily({});
    // With FacebookAds as host and no advert loaded, ShowAudience ends in its audienceMissing
    // rule, which goes on to the menu.
    r.adMobFailedToLoad = {Log, ShowAudience, Release};
    r.adMobOpened = {Log};
    r.adMobClosed = {Log, {Log, "Cargando Menú Principal..."}, GoOn, Release};
    return r;
  }();
  return r;
}

GoogleAds::GoogleAds() : InterstitialManager(rules()) {}

void GoogleAds::begin() {
  loadingAds = scene().findComponent<LoadingAds>();
  facebookAds = scene().findComponent<FacebookAds>();
  // Redirects the inherited load and show steps to that component, whose own rules then apply.
  if (facebookAds) audienceHost = facebookAds;
  InterstitialManager::begin();
}

void GoogleAds::takeIdentifiers() {
  if (!found(loadingAds, "the LoadingAds")) return;
  googleAdsID = loadingAds->googleAdsID;
  googleInterstitial1 = loadingAds->googleInterstitial1;
}

void GoogleAds::identifiersRead() {
  AdMobInitialize();
  RequestInterstitial();
}

void GoogleAds::FirstInterstitial() {
  if (interstitialAdMob && interstitialAdMob->IsLoaded()) {
    AdMobInterstitial();
    log("Cargamos menú principal mientras se muestra el Interstitial de AdMob");
  } else {
    audienceHost->LoadInterstitial();
  }
}

void GoogleAds::goOn() {
  if (found(loadingAds, "the LoadingAds")) loadingAds->LoadMainMenu();
}

void GoogleAds::describe(ComponentFields<GoogleAds>& f) {
  f.inspectValue("adMobLoaded", [](const GoogleAds& a) { return a.interstitialAdMob && a.interstitialAdMob->IsLoaded(); })
      .inspectValue("onScreen", [](const GoogleAds& a) { return a.adMobOnScreen(); });
}

}  // namespace wr
