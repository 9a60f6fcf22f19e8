#pragma once
// The garage's buy button: spends the credits on the shown vehicle, marks it owned and makes it
// the vehicle for the next race. The store takes the four keys in one commit, so that the game
// dying mid-purchase never leaves the credits spent without the vehicle. A price above the
// credits is refused whatever the button's state: credits never go negative.
//
// With a confirmation panel in the scene the buy button only asks ("Buy the Pickup for 6000 cr?");
// Yes buys, No closes the panel and leaves everything as it was.
#include <string>

#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class CarPossessionStatus;
class PlayerWealth;
class MainMenuController;
class CarSelection;
class TextLabel;

class BuyCar : public Component {
 public:
  int newCreditsTotal = 0;  // credits after the last purchase
  SceneObject* confirmPanel = nullptr;  // optional: the Yes/No question over the garage
  TextLabel* confirmText = nullptr;     // optional: the question's line

  void begin() override;
  void BuyActiveCar();
  // The buy button: opens the question, or buys at once when the scene has no panel.
  void AskToBuy();
  void ConfirmPurchase();
  void CancelPurchase();

  static std::string questionFor(const std::string& carName, int price);

  static void describe(ComponentFields<BuyCar>& f);

 private:
  CarPossessionStatus* carStatus = nullptr;  // the shown vehicle's, found at each purchase
  PlayerWealth* playerWealth = nullptr;
  MainMenuController* mainMenuController = nullptr;
  CarSelection* carSelection = nullptr;
  int askedCarNumber = 0;  // the vehicle the open question is about
};

}  // namespace wr
