/*
 * Shows an advert first and changes screen afterwards. A button records its destination in
 * playGame and asks for AdMob's interstitial; goOn() reads the flag later, when an advert closes,
 * or within the same call when none is loaded. The rules decide which of these paths leads to
 * goOn().
 */
#include "ads/select_level_ads.h"

#include "frontend/level_selection.h"
#include "platform/scene.h"

namespace wr {

const InterstitialRules& SelectLevelAds::rules() {
  using enum AdStep;
  static const InterstitialRules r = [] {
    auto r = InterstitialRules::menuFamily(
        {{AdStartStep::Wait, 0.1}, {AdStartStep::Initialize}, {AdStartStep::RequestAdMob}, {AdStartStep::LoadAudience}});
    // The screen moves on when an advert closes, or at once when there is none to show.
    r.adMobClosed = {Log, GoOn, Release};
    // ShowAdMob comes before Release here; Release concerns the Audience Network interstitial,
    // since that is the event's network.
    r.audienceFailed = {Log, ShowAdMob, Release};
    r.audienceClosed = {Log, GoOn, Release};
    r.adMobMissing = WhenNothingShown::GoOn;
    r.audienceMissing = WhenNothingShown::ShowAdMob;
    return r;
  }();
  return r;
}

SelectLevelAds::SelectLevelAds() : InterstitialManager(rules()) {}

void SelectLevelAds::begin() {
  levelSelection = scene().findComponent<LevelSelection>();
  InterstitialManager::begin();
}

void SelectLevelAds::PlayButtonAd() {
  // Must be set before the call below, which can reach goOn() before it returns.
  playGame = true;
  AdMobInterstitial();
}

void SelectLevelAds::MainMenuButtonAd() {
  playGame = false;
  AdMobInterstitial();
}

void SelectLevelAds::goOn() {
  if (!levelSelection) return;
  if (playGame)
    levelSelection->StartRace();
  else
    levelSelection->ReturnToMainMenu();
}

void SelectLevelAds::describe(ComponentFields<SelectLevelAds>& f) {
  using A = SelectLevelAds;
  f.inspect<bool>("playGame", &A::playGame)
      .inspectValue("adMobLoaded", [](const A& a) { return a.interstitialAdMob && a.interstitialAdMob->IsLoaded(); })
      .action("PlayButtonAd", &A::PlayButtonAd)
      .action("MainMenuButtonAd", &A::MainMenuButtonAd);
}

}  // namespace wr
