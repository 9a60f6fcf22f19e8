#include "ads/main_menu_ads.h"

#include "frontend/main_menu_controller.h"
#include "platform/scene.h"
#include "race/game_controller.h"

namespace wr {

const InterstitialRules& MainMenuAds::rules() {
  using enum AdStep;
  static const InterstitialRules r = [] {
    auto r = InterstitialRules::menuFamily(
        {{AdStartStep::Wait, 0.1}, {AdStartStep::Initialize}, {AdStartStep::RequestAdMob}, {AdStartStep::LoadAudience}});
    // With the Audience Network gone, AdMob's advert is shown if it is already loaded.
    r.audienceFailed = {Log, Release, ShowAdMob};
    r.audienceMissing = WhenNothingShown::ShowAdMob;
    return r;
  }();
  return r;
}

MainMenuAds::MainMenuAds() : InterstitialManager(rules()) {}

void MainMenuAds::begin() {
  // Both lookups may find nothing; the buttons test the pointers, so the advert part still works
  // in a scene without these controllers.
  gameController = scene().findComponent<GameController>();
  mainMenuController = scene().findComponent<MainMenuController>();
  InterstitialManager::begin();
}

bool MainMenuAds::advertOnScreen() const {
  return adMobOnScreen() || (audienceHost && audienceHost->audienceOnScreen());
}

void MainMenuAds::PlayButtonAd() {
  showAdvert();
  if (found(gameController, "the GameController")) gameController->StartRace();
}

void MainMenuAds::OptionsButtonAd() {
  showAdvert();
  if (found(mainMenuController, "the MainMenuController")) mainMenuController->OptionsMenuOpen();
}

void MainMenuAds::QuitButtonAd() {
  showAdvert();
  if (found(gameController, "the GameController")) gameController->QuitGame();
}

void MainMenuAds::describe(ComponentFields<MainMenuAds>& f) {
  using A = MainMenuAds;
  f.inspect<bool>("isLoaded", &A::isLoaded)
      .inspectValue("adMobLoaded", [](const A& a) { return a.interstitialAdMob && a.interstitialAdMob->IsLoaded(); })
      .action("PlayButtonAd", &A::PlayButtonAd)
      .action("OptionsButtonAd", &A::OptionsButtonAd)
      .action("QuitButtonAd", &A::QuitButtonAd);
}

}  // namespace wr
