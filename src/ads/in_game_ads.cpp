#include "ads/in_game_ads.h"

#include "platform/ads/ad_backend.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "race/game_controller.h"
#include "race/race_controller.h"

namespace wr {

InGameAds::~InGameAds() {
  // Anything the AdMob thread still posts now finds no queue; then its threads are joined.
  adMobEvents_.reset();
  interstitialAdMob.reset();
  interstitialAdFacebook.reset();
}

void InGameAds::begin() {
  gameController = scene().findComponent<GameController>();
  raceController = scene().findComponent<RaceController>();
  PreferenceStore& prefs = engine().prefs();
  googleAdsID = prefs.getString("GoogleAdsID", "");
  googleInterstitial1 = prefs.getString("GoogleInterstitial1", "");
  googleInterstitial2 = prefs.getString("GoogleInterstitial2", "");
  facebookAdsID = prefs.getString("FacebookAdsID", "");
  facebookInterstitial1 = prefs.getString("FacebookInterstitial1", "");
  facebookInterstitial2 = prefs.getString("FacebookInterstitial2", "");
  startSequence(CallFirstAds());
}

void InGameAds::frameTick() {
  // The AdMob reactions, in the order their events arrived.
  if (adMobEvents_) adMobEvents_->drain();
}

TimedSequence InGameAds::CallFirstAds() {
  co_await WaitGameSeconds(0.1);
  AdMobInitialize();
  co_await WaitGameSeconds(0.5);
  AdsServersConnect();
}

void InGameAds::AdMobInitialize() { ads::adBackend(engine()).admob().Initialize(googleAdsID); }

void InGameAds::AdsServersConnect() { RequestInterstitial(); }

void InGameAds::RequestInterstitial() {
  log(googleInterstitial1);
  interstitialAdMob = ads::adBackend(engine()).admob().CreateInterstitial(googleInterstitial1);
  // Runs on the client's thread: only hand the reaction over.
  std::weak_ptr<MainThreadQueue> queue = adMobEvents_;
  auto handOver = [queue](std::function<void()> reaction) {
    if (auto q = queue.lock()) q->post(std::move(reaction));
  };
  interstitialAdMob->OnAdFailedToLoad(
      [this, handOver](const std::string& message) { handOver([this, message] { HandleOnAdFailedToLoad(message); }); });
  interstitialAdMob->OnAdOpening([this, handOver] { handOver([this] { HandleOnAdOpened(); }); });
  interstitialAdMob->OnAdClosed([this, handOver] { handOver([this] { HandleOnAdClosed(); }); });
  interstitialAdMob->OnAdLeavingApplication([this, handOver] { handOver([this] { HandleOnAdLeavingApplication(); }); });
  interstitialAdMob->LoadAd(ads::AdRequest::Default());
}

void InGameAds::destroyAdMob() {
  if (interstitialAdMob) interstitialAdMob->Destroy();
}

void InGameAds::disposeFacebook() {
  if (interstitialAdFacebook) interstitialAdFacebook->Dispose();
  isLoaded = false;
}

void InGameAds::HandleOnAdFailedToLoad(const std::string& message) {
  // The Audience Network takes over, and shows its interstitial as soon as it loads.
  LoadInterstitial();
  destroyAdMob();
}

void InGameAds::HandleOnAdOpened() {}

void InGameAds::HandleOnAdClosed() {
  log("HandleAdClosed event received");
  destroyAdMob();
}

void InGameAds::HandleOnAdLeavingApplication() {
  log("HandleAdLeavingApplication event received");
  destroyAdMob();
}

void InGameAds::AdMobInterstitial() {
  if (interstitialAdMob && interstitialAdMob->IsLoaded()) interstitialAdMob->Show();
}

void InGameAds::LoadInterstitial() {
  interstitialAdFacebook = ads::adBackend(engine()).audienceNetwork().CreateInterstitial(facebookInterstitial1);
  interstitialAdFacebook->RegisterForAdActivity(object());
  interstitialAdFacebook->InterstitialAdDidLoad = [this] {
    log("Interstitial ad loaded.");
    isLoaded = true;
    ShowInterstitial();
  };
  interstitialAdFacebook->InterstitialAdDidFailWithError = [this](const std::string& error) {
    log("Interstitial ad failed to load with error: " + error);
    disposeFacebook();
  };
  interstitialAdFacebook->InterstitialAdWillLogImpression = [this] { log("Interstitial ad logged impression."); };
  interstitialAdFacebook->InterstitialAdDidClick = [this] {
    log("Interstitial ad clicked.");
    disposeFacebook();
  };
  interstitialAdFacebook->InterstitialAdDidClose = [this] {
    log("Interstitial ad did close.");
    disposeFacebook();
  };
  interstitialAdFacebook->LoadAd();
}

void InGameAds::ShowInterstitial() {
  if (isLoaded && interstitialAdFacebook) {
    interstitialAdFacebook->Show();
    isLoaded = false;
  } else {
    log("Interstitial Ad not loaded!");
  }
}

void InGameAds::EndRaceAd() {
  AdMobInterstitial();
  if (raceController) raceController->startSequence(raceController->EndRaceControl());
}

void InGameAds::EndRaceMinigameAd() { AdMobInterstitial(); }

void InGameAds::PauseButtonAd() {
  AdMobInterstitial();
  if (gameController) gameController->Pause();
}

void InGameAds::NextRaceButtonAd() {
  if (gameController) gameController->StartRace();
}
void InGameAds::RestartRaceButtonAd() {
  if (gameController) gameController->RestartRace();
}
void InGameAds::QuitRaceButtonAd() {
  if (gameController) gameController->QuitGame();
}
void InGameAds::MainMenuButtonAd() {
  if (gameController) gameController->ReturnToMainMenu();
}

void InGameAds::describe(ComponentFields<InGameAds>& f) {
  using A = InGameAds;
  f.inspect("isLoaded", &A::isLoaded)
      .inspect("googleInterstitial1", &A::googleInterstitial1)
      .inspect("facebookInterstitial1", &A::facebookInterstitial1)
      .inspectValue("adMobLoaded", [](const A& a) { return a.interstitialAdMob && a.interstitialAdMob->IsLoaded(); })
      .action("EndRaceAd", &A::EndRaceAd)
      .action("EndRaceMinigameAd", &A::EndRaceMinigameAd)
      .action("AdMobInterstitial", &A::AdMobInterstitial)
      .action("PauseButtonAd", &A::PauseButtonAd)
      .action("NextRaceButtonAd", &A::NextRaceButtonAd)
      .action("RestartRaceButtonAd", &A::RestartRaceButtonAd)
      .action("QuitRaceButtonAd", &A::QuitRaceButtonAd)
      .action("MainMenuButtonAd", &A::MainMenuButtonAd);
}

}  // namespace wr
