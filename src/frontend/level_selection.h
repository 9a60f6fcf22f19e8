#pragma once
// Level selection: a level button stores the level and starts the race through the screen's
// interstitial manager, which shows AdMob's advert first when one is loaded.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class LevelSelectionAdverts;

class LevelSelection : public Component {
 public:
  void begin() override;

  void UpdateLevelToPlay(int level);
  // The race: the scene after this one in build order.
  void StartRace();
  void ReturnToMainMenu();

  static void describe(ComponentFields<LevelSelection>& f);

 private:
  LevelSelectionAdverts* selectLevelAds = nullptr;
};

}  // namespace wr
