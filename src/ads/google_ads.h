#pragma once
// The loading screen's AdMob interstitial: requested while the label animates, shown at four
// seconds when it is ready (the main menu follows its close), otherwise the Audience Network's
// is loaded instead. A load failure hands over to the Audience Network's advert if one is
// loaded, else sends the player on to the main menu.
#include "ads/interstitial_manager.h"
#include "frontend/loading_screen_adverts.h"
#include "platform/component_registry.h"

namespace wr {

class LoadingAds;
class FacebookAds;

class GoogleAds : public InterstitialManager, public LoadingScreenAdverts {
 public:
  GoogleAds();

  void begin() override;
  // Called by the loading screen when its label has run for four seconds.
  void FirstInterstitial();

  void identifiersRead() override;
  void labelDone() override { FirstInterstitial(); }
  bool advertOnScreen() const override { return adMobOnScreen(); }

  static const InterstitialRules& rules();
  static void describe(ComponentFields<GoogleAds>& f);

 protected:
  void readIdentifiers() override {}
  void takeIdentifiers() override;
  void goOn() override;

 private:
  LoadingAds* loadingAds = nullptr;
  FacebookAds* facebookAds = nullptr;
};

}  // namespace wr
