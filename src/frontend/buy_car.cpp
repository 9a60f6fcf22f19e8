#include "frontend/buy_car.h"

#include "frontend/car_possession_status.h"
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
  object().setActive(false);
}

void BuyCar::describe(ComponentFields<BuyCar>& f) {
  f.inspect("newCreditsTotal", &BuyCar::newCreditsTotal).action("BuyActiveCar", &BuyCar::BuyActiveCar);
}

}  // namespace wr
