#include "ads/interstitial_manager.h"

#include "platform/ads/ad_backend.h"
#include "platform/engine.h"
#include "platform/preference_store.h"

namespace wr {

InterstitialManager::~InterstitialManager() {
  // Anything the AdMob thread still posts now finds no queue; then its threads are joined.
  adMobEvents_.reset();
  interstitialAdMob.reset();
  interstitialAdFacebook.reset();
}

// The identifiers come first because the start-up steps pass them to the networks.
void InterstitialManager::begin() {
  readIdentifiers();
  startSequence(CallFirstAds());
}

void InterstitialManager::readIdentifiers() {
  PreferenceStore& prefs = engine().prefs();
  googleAdsID = prefs.getString("GoogleAdsID", "");
  googleInterstitial1 = prefs.getString("GoogleInterstitial1", "");
  googleInterstitial2 = prefs.getString("GoogleInterstitial2", "");
  // Without this rule the three Audience Network fields keep whatever they already hold.
  if (!rules_.readsAudienceKeys) return;
  facebookAdsID = prefs.getString("FacebookAdsID", "");
  facebookInterstitial1 = prefs.getString("FacebookInterstitial1", "");
  facebookInterstitial2 = prefs.getString("FacebookInterstitial2", "");
}

void InterstitialManager::frameTick() {
  // The AdMob reactions, in the order their events arrived; the queue comes with the client, which
  // is made on the first request, so there is nothing missing before it.
  if (adMobEvents_) adMobEvents_->drain();
}

// A coroutine that suspends only at Wait; the steps between two waits run in one go. The loop
// holds a reference into rules_ while suspended, so the start-up list must not change until the
// sequence ends.
TimedSequence InterstitialManager::CallFirstAds() {
  for (const AdStartStep& s : rules_.startUp) {
    switch (s.kind) {
      case AdStartStep::Wait:
        co_await WaitGameSeconds(s.seconds);
        break;
      case AdStartStep::Initialize:
        AdMobInitialize();
        break;
      case AdStartStep::LogUnit:
        log(googleInterstitial1);
        break;
      case AdStartStep::RequestAdMob:
        AdsServersConnect();
        break;
      case AdStartStep::LoadAudience:
        audienceHost->LoadInterstitial();
        break;
    }
  }
}

InterstitialRules InterstitialRules::menuFamily(std::vector<AdStartStep> startUp) {
  using enum AdStep;
  InterstitialRules r;
  r.startUp = std::move(startUp);
  r.adMobFailedToLoad = {Release};
  r.adMobClosed = {Log, Release};
  r.adMobLeftApplication = {Log, Release};
  r.audienceLoaded = {Log, MarkLoaded};
  r.audienceFailed = {Log, Release};
  r.audienceImpression = {Log};
  r.audienceClicked = {Log, Release};
  r.audienceClosed = {Log, Release};
  return r;
}

void InterstitialManager::AdMobInitialize() {
  takeIdentifiers();
  ads::adBackend(engine()).admob().Initialize(googleAdsID);
}

void InterstitialManager::AdsServersConnect() { RequestInterstitial(); }

void InterstitialManager::RequestInterstitial() {
  if (adMobRequested_) return;  // one per visit, whatever became of it
  adMobRequested_ = true;
  takeIdentifiers();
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

void InterstitialManager::AdMobInterstitial() {
  // One that has not been created yet counts as not loaded.
  if (interstitialAdMob && interstitialAdMob->IsLoaded()) {
    interstitialAdMob->Show();
    adMobShown_ = true;
  } else
    whenNothingShown(rules_.adMobMissing);
}

void InterstitialManager::LoadInterstitial() {
  if (audienceRequested_) return;  // one per visit, whatever became of it
  audienceRequested_ = true;
  takeIdentifiers();
  interstitialAdFacebook = ads::adBackend(engine()).audienceNetwork().CreateInterstitial(facebookInterstitial1);
  interstitialAdFacebook->RegisterForAdActivity(object());
  // These run on the main thread, in this object's frame ticks.
  auto on = [this](const AdReaction& reaction, const char* line) {
    return [this, &reaction, line] { react(reaction, Network::Audience, line); };
  };
  interstitialAdFacebook->InterstitialAdDidLoad = on(rules_.audienceLoaded, "Interstitial ad loaded.");
  interstitialAdFacebook->InterstitialAdDidFailWithError = [this](const std::string& error) {
    react(rules_.audienceFailed, Network::Audience, "Interstitial ad failed to load with error: " + error);
  };
  interstitialAdFacebook->InterstitialAdWillLogImpression = on(rules_.audienceImpression, "Interstitial ad logged impression.");
  interstitialAdFacebook->InterstitialAdDidClick = on(rules_.audienceClicked, "Interstitial ad clicked.");
  interstitialAdFacebook->InterstitialAdDidClose = on(rules_.audienceClosed, "Interstitial ad did close.");
  interstitialAdFacebook->LoadAd();
}

void InterstitialManager::ShowInterstitial() {
  if (isLoaded && interstitialAdFacebook) {
    interstitialAdFacebook->Show();
    isLoaded = false;
    audienceShown_ = true;
    return;
  }
  log("Interstitial Ad not loaded!");
  whenNothingShown(rules_.audienceMissing);
}

void InterstitialManager::HandleOnAdFailedToLoad(const std::string& message) {
  react(rules_.adMobFailedToLoad, Network::AdMob, "HandleFailedToReceiveAd event received with message: " + message);
}
void InterstitialManager::HandleOnAdOpened() { react(rules_.adMobOpened, Network::AdMob, "HandleAdOpened event received"); }
void InterstitialManager::HandleOnAdClosed() { react(rules_.adMobClosed, Network::AdMob, "HandleAdClosed event received"); }
void InterstitialManager::HandleOnAdLeavingApplication() {
  react(rules_.adMobLeftApplication, Network::AdMob, "HandleAdLeavingApplication event received");
}

// The network decides only which advert Release ends, and line is the text for a Log step without
// its own. GoogleAds' adMobClosed, for example, logs line, logs its own text, goes on to the menu
// and then destroys the AdMob advert.
void InterstitialManager::react(const AdReaction& reaction, Network network, const std::string& line) {
  for (const AdDo& d : reaction) {
    switch (d.step) {
      case AdStep::Log:
        log(d.text ? std::string(d.text) : line);
        break;
      case AdStep::Release:
        if (network == Network::AdMob)
          destroyAdMob();
        else
          disposeFacebook();
        break;
      case AdStep::LoadAudience:
        audienceHost->LoadInterstitial();
        break;
      case AdStep::ShowAudience:
        audienceHost->ShowInterstitial();
        break;
      case AdStep::ShowAdMob:
        AdMobInterstitial();
        break;
      case AdStep::MarkLoaded:
        isLoaded = true;
        break;
      case AdStep::GoOn:
        goOn();
        break;
    }
  }
}

// The adMobMissing rule must not be ShowAdMob: AdMobInterstitial would come back here with the
// advert still not loaded and recurse without end. That value suits audienceMissing.
void InterstitialManager::whenNothingShown(WhenNothingShown what) {
  switch (what) {
    case WhenNothingShown::Nothing:
      break;
    case WhenNothingShown::GoOn:
      goOn();
      break;
    case WhenNothingShown::ShowAdMob:
      AdMobInterstitial();
      break;
  }
}

// The clients are made on their first request, not set in the scene: one never requested has
// nothing to release.
void InterstitialManager::destroyAdMob() {
  if (interstitialAdMob) interstitialAdMob->Destroy();
  adMobReleased_ = true;
}

void InterstitialManager::disposeFacebook() {
  if (interstitialAdFacebook) interstitialAdFacebook->Dispose();
  isLoaded = false;
  audienceReleased_ = true;
}

}  // namespace wr
