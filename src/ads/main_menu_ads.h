#pragma once
// The main menu's interstitial manager with both networks: an AdMob and an Audience Network
// interstitial requested shortly after the menu opens. Play, Options and Quit show the Audience
// Network's advert first (AdMob's when it has none) and carry out their own action at once,
// underneath the advert.
#include "ads/interstitial_manager.h"
#include "frontend/menu_adverts.h"
#include "platform/component_registry.h"

namespace wr {

class GameController;
class MainMenuController;

class MainMenuAds : public InterstitialManager, public MenuAdverts {
 public:
  MainMenuAds();

  void begin() override;

  void PlayButtonAd();
  void OptionsButtonAd();
  void QuitButtonAd();
  bool advertOnScreen() const override;

  static const InterstitialRules& rules();
  static void describe(ComponentFields<MainMenuAds>& f);

 protected:
  explicit MainMenuAds(const InterstitialRules& rules) : InterstitialManager(rules) {}
  // What a button shows before its own action.
  virtual void showAdvert() { ShowInterstitial(); }

  GameController* gameController = nullptr;
  MainMenuController* mainMenuController = nullptr;
};

}  // namespace wr
