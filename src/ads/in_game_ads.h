#pragma once
// The race's interstitial manager: one AdMob interstitial requested shortly after the race
// scene begins, an Audience Network one as the fallback when AdMob fails to load, and the end
// panel's and pause button's actions. The AdMob client reports from its own thread; its
// events are queued here and carried out at this component's next frame tick, in arrival
// order. Events that arrive after the scene was replaced are dropped with the queue.
#include <memory>
#include <string>

#include "platform/ads/admob_client.h"
#include "platform/ads/audience_network_client.h"
#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/main_thread_queue.h"

namespace wr {

class GameController;
class RaceController;

class InGameAds : public Component {
 public:
  ~InGameAds() override;

  std::string googleAdsID, googleInterstitial1, googleInterstitial2;
  std::string facebookAdsID, facebookInterstitial1, facebookInterstitial2;
  std::unique_ptr<ads::AdMobInterstitial> interstitialAdMob;                 // empty until requested
  std::unique_ptr<ads::AudienceNetworkInterstitial> interstitialAdFacebook;  // empty until loaded
  bool isLoaded = false;  // an Audience Network interstitial is loaded and not yet shown

  void begin() override;
  void frameTick() override;

  TimedSequence CallFirstAds();
  void AdMobInitialize();
  void AdsServersConnect();
  void RequestInterstitial();
  void AdMobInterstitial();
  void LoadInterstitial();
  void ShowInterstitial();

  void HandleOnAdFailedToLoad(const std::string& message);
  void HandleOnAdOpened();
  void HandleOnAdClosed();
  void HandleOnAdLeavingApplication();

  // Called by the race controller when the time limit is spent.
  void EndRaceAd();
  void EndRaceMinigameAd();
  void PauseButtonAd();
  void NextRaceButtonAd();
  void RestartRaceButtonAd();
  void QuitRaceButtonAd();
  void MainMenuButtonAd();

  static void describe(ComponentFields<InGameAds>& f);

 private:
  void destroyAdMob();
  void disposeFacebook();

  GameController* gameController = nullptr;
  RaceController* raceController = nullptr;
  // Reactions handed over by the AdMob client's thread. The handlers hold it weakly, so once
  // this component is gone nothing they post can reach it.
  std::shared_ptr<MainThreadQueue> adMobEvents_ = std::make_shared<MainThreadQueue>();
};

}  // namespace wr
