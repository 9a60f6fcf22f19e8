#pragma once
// The loading screen's Audience Network interstitial: loaded only when AdMob had nothing ready at
// four seconds, and shown as soon as it loads, so that the loading screen never waits on AdMob
// alone. Its end (failed, clicked or closed) sends the player on to the main menu.
#include "ads/interstitial_manager.h"
#include "frontend/loading_screen_adverts.h"
#include "platform/component_registry.h"

namespace wr {

class LoadingAds;

class FacebookAds : public InterstitialManager, public LoadingScreenAdverts {
 public:
  FacebookAds();

  void begin() override;
  // Loaded by GoogleAds, as the fallback; only its time on screen is the screen's concern.
  bool advertOnScreen() const override { return audienceOnScreen(); }

  static const InterstitialRules& rules();
  static void describe(ComponentFields<FacebookAds>& f);

 protected:
  void readIdentifiers() override {}
  void takeIdentifiers() override;
  void goOn() override;

 private:
  LoadingAds* loadingAds = nullptr;
};

}  // namespace wr
