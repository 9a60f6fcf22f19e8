#include "frontend/buy_car.h"

#include "frontend/car_possession_status.h"
#include "frontend/car_stats.h"
#include "frontend/car_selection.h"
#include "frontend/main_menu_controller.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/ui/text_label.h"
#include "race/player_wealth.h"

namespace wr {

void BuyCar::begin() {
  playerWealth = scene().findComponent<PlayerWealth>();
  mainMenuController = scene().findComponent<MainMenuController>();
  carSelection = scene().findComponent<CarSelection>();
}

std::string BuyCar::questionFor(const std::string& carName, int price) {
  return "Buy the " + (carName.empty() ? std::string("vehicle") : carName) + " for " + std::to_string(price) + " cr?";
}

void BuyCar::AskToBuy() {
  if (!confirmPanel) {
    BuyActiveCar();
    return;
  }
  const CarPossessionStatus* status = scene().findComponent<CarPossessionStatus>();
  if (!found(status, "the CarPossessionStatus of the shown model") || status->carAlreadyInPossession) return;
  const CarStats* stats = status->object().getComponent<CarStats>();
  if (confirmText) confirmText->setText(questionFor(stats ? stats->carName : std::string(), status->carValue));
  askedCarNumber = status->carNumber;
  confirmPanel->setActive(true);
}

void BuyCar::ConfirmPurchase() {
  // Only an open question buys: a stray Yes after No (or a second one) does nothing.
  if (confirmPanel && !confirmPanel->activeSelf()) return;
  if (confirmPanel) confirmPanel->setActive(false);
  // And only the vehicle it asked about: had the display moved on meanwhile, Yes buys nothing.
  const CarPossessionStatus* shown = scene().findComponent<CarPossessionStatus>();
  if (confirmPanel && (!shown || shown->carNumber != askedCarNumber)) {
    log("The question was about another vehicle; nothing bought");
    return;
  }
  BuyActiveCar();
}

void BuyCar::CancelPurchase() {
  if (confirmPanel) confirmPanel->setActive(false);
}

void BuyCar::BuyActiveCar() {
  // The shown model is the only active one.
  carStatus = scene().findComponent<CarPossessionStatus>();
  // All looked up by type: a purchase needs the shown model, the wallet and the garage.
  if (!found(carStatus, "the CarPossessionStatus of the shown model") || !found(playerWealth, "the PlayerWealth") ||
      !found(carSelection, "the CarSelection") || carStatus->carAlreadyInPossession)
    return;
  if (playerWealth->creditsInPossession < carStatus->carValue) {
    log("Not enough credits for vehicle " + std::to_string(carStatus->carNumber));
    return;
  }
  newCreditsTotal = playerWealth->creditsInPossession - carStatus->carValue;
  if (found(mainMenuController, "the MainMenuController"))
    mainMenuController->coinsText->setText(MainMenuController::creditsLabel(newCreditsTotal));
  carStatus->carAlreadyInPossession = true;
  carStatus->carOwned = 1;
  const int cars = playerWealth->carsInPossession + 1;
  engine().prefs().setAll({{"CreditsTotal", newCreditsTotal},
                           {"CarsInPossession", cars},
                           {CarPossessionStatus::ownershipKey(carStatus->carNumber), 1},
                           {"ActiveCar", carSelection->carDisplay}});
  playerWealth->creditsInPossession = newCreditsTotal;
  playerWealth->carsInPossession = cars;
  // The tag turns to owned and driven next; the offer goes with this object.
  carSelection->refreshShownCar();
  object().setActive(false);
}

void BuyCar::describe(ComponentFields<BuyCar>& f) {
  f.field("confirmPanel", &BuyCar::confirmPanel)
      .field("confirmText", &BuyCar::confirmText)
      .inspect("newCreditsTotal", &BuyCar::newCreditsTotal)
      .action("BuyActiveCar", &BuyCar::BuyActiveCar)
      .action("AskToBuy", &BuyCar::AskToBuy)
      .action("ConfirmPurchase", &BuyCar::ConfirmPurchase)
      .action("CancelPurchase", &BuyCar::CancelPurchase);
}

}  // namespace wr
