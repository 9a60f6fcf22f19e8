#include "ads/in_game_ads.h"

#include "platform/scene.h"
#include "race/game_controller.h"
#include "race/race_controller.h"

namespace wr {

const InterstitialRules& InGameAds::rules() {
  using enum AdStep;
  // The waits add up, so the AdMob request goes out about 0.1 + 0.5 = 0.6 game seconds after
  // begin. In audienceLoaded, MarkLoaded must stand before ShowAudience, because ShowInterstitial
  // shows nothing while isLoaded is false.
  static const InterstitialRules r{
      .startUp = {{AdStartStep::Wait, 0.1}, {AdStartStep::Initialize}, {AdStartStep::Wait, 0.5}, {AdStartStep::LogUnit}, {AdStartStep::RequestAdMob}},
      // The Audience Network takes over, and shows its interstitial as soon as it loads.
      .adMobFailedToLoad = {LoadAudience, Release},
      .adMobOpened = {},
      .adMobClosed = {Log, Release},
      .adMobLeftApplication = {Log, Release},
      .audienceLoaded = {Log, MarkLoaded, ShowAudience},
      .audienceFailed = {Log, Release},
      .audienceImpression = {Log},
      .audienceClicked = {Log, Release},
      .audienceClosed = {Log, Release},
  };
  return r;
}

InGameAds::InGameAds() : InterstitialManager(rules()) {}

void InGameAds::begin() {
  gameController = scene().findComponent<GameController>();
  raceController = scene().findComponent<RaceController>();
  InterstitialManager::begin();
}

void InGameAds::applicationPaused(bool paused) {
  if (!paused || !gameController || !raceController) return;
  if (raceController->raceCompleted || gameController->isPaused()) return;
  PauseButtonAd();
}

void InGameAds::EndRaceAd() {
  AdMobInterstitial();
  if (found(raceController, "the RaceController")) raceController->startSequence(raceController->EndRaceControl());
}

void InGameAds::EndRaceMinigameAd() { AdMobInterstitial(); }

void InGameAds::PauseButtonAd() {
  AdMobInterstitial();
  if (found(gameController, "the GameController")) gameController->Pause();
}

void InGameAds::NextRaceButtonAd() {
  if (found(gameController, "the GameController")) gameController->StartRace();
}
void InGameAds::RestartRaceButtonAd() {
  if (found(gameController, "the GameController")) gameController->RestartRace();
}
void InGameAds::QuitRaceButtonAd() {
  if (found(gameController, "the GameController")) gameController->QuitGame();
}
void InGameAds::MainMenuButtonAd() {
  if (found(gameController, "the GameController")) gameController->ReturnToMainMenu();
}

void InGameAds::describe(ComponentFields<InGameAds>& f) {
  using A = InGameAds;
  f.inspect<bool>("isLoaded", &A::isLoaded)
      .inspect<std::string>("googleInterstitial1", &A::googleInterstitial1)
      .inspect<std::string>("facebookInterstitial1", &A::facebookInterstitial1)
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
