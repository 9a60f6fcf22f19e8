#include "frontend/main_menu_controller.h"

#include "platform/scene.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text_label.h"
#include "race/player_wealth.h"

namespace wr {

namespace {
// The menu's and the garage's cameras belong to the town around the menu, which the scenes that
// show the menu's panels alone leave out.
void setCameraActive(const Component& self, SceneObject* camera, std::string_view field, bool on) {
  if (self.optionalRef(camera, field)) camera->setActive(on);
}
}  // namespace

void MainMenuController::begin() {
  playerWealth = scene().findComponent<PlayerWealth>();
  if (found(playerWealth, "the PlayerWealth")) coinsText->setText(creditsLabel(playerWealth->creditsInPossession));
  mainMenu->interactable = true;
  optionsMenu->setActive(false);
}

void MainMenuController::OptionsMenuOpen() {
  optionsMenu->setActive(true);
  mainMenu->interactable = false;
}

void MainMenuController::OptionsMenuClose() {
  optionsMenu->setActive(false);
  mainMenu->interactable = true;
}

void MainMenuController::PlayOpenCarSelection() {
  mainMenu->interactable = false;
  mainMenu->alpha = 0;
  carSelection->setActive(true);
  setCameraActive(*this, secondaryCamera, "secondaryCamera", true);
  setCameraActive(*this, mainCamera, "mainCamera", false);
}

void MainMenuController::PlayCloseCarSelection() {
  mainMenu->interactable = true;
  mainMenu->alpha = 1;
  carSelection->setActive(false);
  setCameraActive(*this, mainCamera, "mainCamera", true);
  setCameraActive(*this, secondaryCamera, "secondaryCamera", false);
}

void MainMenuController::describe(ComponentFields<MainMenuController>& f) {
  using M = MainMenuController;
  f.field("mainCamera", &M::mainCamera)
      .field("secondaryCamera", &M::secondaryCamera)
      .required("coinsText", &M::coinsText)
      .required("mainMenu", &M::mainMenu)
      .required("carSelection", &M::carSelection)
      .required("optionsMenu", &M::optionsMenu)
      .action("OptionsMenuOpen", &M::OptionsMenuOpen)
      .action("OptionsMenuClose", &M::OptionsMenuClose)
      .action("PlayOpenCarSelection", &M::PlayOpenCarSelection)
      .action("PlayCloseCarSelection", &M::PlayCloseCarSelection);
}

}  // namespace wr
