#pragma once
// Level selection's interstitial manager with both networks. The level and main-menu buttons
// show AdMob's advert when it is loaded and move on only when it closes; with nothing to show
// they move on at once. `playGame` says where to: the race, or back to the main menu.
#include "ads/interstitial_manager.h"
#include "frontend/level_selection_adverts.h"
#include "platform/component_registry.h"

namespace wr {

class LevelSelection;

class SelectLevelAds : public InterstitialManager, public LevelSelectionAdverts {
 public:
  SelectLevelAds();

  bool playGame = true;  // true: the race follows the advert; false: the main menu

  void begin() override;

  void PlayButtonAd() override;
  void MainMenuButtonAd();

  static const InterstitialRules& rules();
  static void describe(ComponentFields<SelectLevelAds>& f);

 protected:
  explicit SelectLevelAds(const InterstitialRules& rules) : InterstitialManager(rules) {}
  void goOn() override;

  LevelSelection* levelSelection = nullptr;
};

}  // namespace wr
