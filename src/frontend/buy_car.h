#pragma once
// The garage's buy button: spends the credits on the shown vehicle, marks it owned and makes it
// the vehicle for the next race. The store takes the four keys in one commit, so that the game
// dying mid-purchase never leaves the credits spent without the vehicle. A price above the
// credits is refused whatever the button's state: credits never go negative.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class CarPossessionStatus;
class PlayerWealth;
class MainMenuController;
class CarSelection;

class BuyCar : public Component {
 public:
  int newCreditsTotal = 0;  // credits after the last purchase

  void begin() override;
  void BuyActiveCar();

  static void describe(ComponentFields<BuyCar>& f);

 private:
  CarPossessionStatus* carStatus = nullptr;  // the shown vehicle's, found at each purchase
  PlayerWealth* playerWealth = nullptr;
  MainMenuController* mainMenuController = nullptr;
  CarSelection* carSelection = nullptr;
};

}  // namespace wr
