#pragma once
// The loading screen after the boot: reads the advertising identifiers, has the advert managers
// start the AdMob request, animates the "Loading" label for four seconds of game time, then asks
// them for the first interstitial; they call LoadMainMenu when the advert is done with.
//
// The scene lists GoogleAds and FacebookAds before this component: begins run in scene order,
// and this begin calls into GoogleAds, which must have found its partners by then.
//
// So that the screen always ends in the main menu, even when no network ever answers (or the
// player followed an advert whose close never comes back), the main menu also loads once no
// advert is on screen at a check, every `adWaitSeconds` of real time after the four seconds. An
// advert on screen is never cut short: its close leads on.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class TextLabel;
class Image;
class UiRect;
class LoadingScreenAdverts;

class LoadingAds : public Component {
 public:
  TextLabel* loadingText = nullptr;
  Image* progressFill = nullptr;     // optional: the bar that fills over the four seconds
  UiRect* progressMarker = nullptr;  // optional: what rides on the bar's end
  double timer = 0;  // game seconds since the animation began
  std::string googleAdsID, googleInterstitial1, googleInterstitial2;
  std::string facebookAdsID, facebookInterstitial1, facebookInterstitial2;
  float adWaitSeconds = 6;  // real seconds between checks for an advert on screen

  void begin() override;

  void GetAllIDs();
  TimedSequence LoadingScreen();
  void LoadMainMenu();

  static void describe(ComponentFields<LoadingAds>& f);

 private:
  TimedSequence WaitForAnAdvert();

  std::vector<LoadingScreenAdverts*> adverts;  // the managers in the scene, in scene order
};

}  // namespace wr
