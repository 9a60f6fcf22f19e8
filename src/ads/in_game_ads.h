#pragma once
// The race's interstitial manager: one AdMob interstitial requested shortly after the race
// scene begins, an Audience Network one as the fallback when AdMob fails to load (shown as soon
// as it loads), and the end panel's and pause button's actions.
#include "ads/interstitial_manager.h"
#include "platform/component_registry.h"
#include "race/race_adverts.h"

namespace wr {

class GameController;
class RaceController;

class InGameAds : public InterstitialManager, public RaceAdverts {
 public:
  InGameAds();

  void begin() override;
  // A race still undecided pauses, through the pause button's own action, when the app goes to
  // the background or loses the focus; coming back finds it paused with the pause menu up.
  void applicationPaused(bool paused) override;

  // Called by the race controller when the time limit is spent / as the mini-game opens.
  void EndRaceAd() override;
  void EndRaceMinigameAd() override;
  void PauseButtonAd();
  void NextRaceButtonAd();
  void RestartRaceButtonAd();
  void QuitRaceButtonAd();
  void MainMenuButtonAd();

  static const InterstitialRules& rules();
  static void describe(ComponentFields<InGameAds>& f);

 private:
  GameController* gameController = nullptr;
  RaceController* raceController = nullptr;
};

}  // namespace wr
