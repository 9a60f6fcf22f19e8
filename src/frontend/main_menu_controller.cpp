#include "frontend/main_menu_controller.h"

#include "platform/scene.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text_label.h"
#include "race/player_wealth.h"

namespace wr {

namespace {
void setActive(SceneObject* o, bool on) {
  if (o) o->setActive(on);
}
}  // namespace

void MainMenuController::begin() {
  playerWealth = scene().findComponent<PlayerWealth>();
  if (coinsText && playerWealth) coinsText->setText(creditsLabel(playerWealth->creditsInPossession));
  mainMenu->interactable = true;
  setActive(optionsMenu, false);
}

void MainMenuController::OptionsMenuOpen() {
  setActive(optionsMenu, true);
  mainMenu->interactable = false;
}

void MainMenuController::OptionsMenuClose() {
  setActive(optionsMenu, false);
  mainMenu->interactable = true;
}

void MainMenuController::PlayOpenCarSelection() {
  mainMenu->interactable = false;
  mainMenu->alpha = 0;
  setActive(carSelection, true);
  setActive(secondaryCamera, true);
  setActive(mainCamera, false);
}

void MainMenuController::PlayCloseCarSelection() {
  mainMenu->interactable = true;
  mainMenu->alpha = 1;
  setActive(carSelection, false);
  setActive(mainCamera, true);
  setActive(secondaryCamera, false);
}

void MainMenuController::describe(ComponentFields<MainMenuController>& f) {
  using M = MainMenuController;
  f.field("mainCamera", &M::mainCamera)
      .field("secondaryCamera", &M::secondaryCamera)
      .field("coinsText", &M::coinsText)
      .required("mainMenu", &M::mainMenu)
      .field("carSelection", &M::carSelection)
      .field("optionsMenu", &M::optionsMenu)
      .action("OptionsMenuOpen", &M::OptionsMenuOpen)
      .action("OptionsMenuClose", &M::OptionsMenuClose)
      .action("PlayOpenCarSelection", &M::PlayOpenCarSelection)
      .action("PlayCloseCarSelection", &M::PlayCloseCarSelection);
}

}  // namespace wr
