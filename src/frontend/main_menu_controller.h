#pragma once
// The main menu's three views: the menu, the options panel over the menu (which stops taking
// presses) and the garage (menu hidden, the garage camera instead of the menu's). Exactly one of
// the two cameras is active at every moment: the new one is switched on before the old one off.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class PlayerWealth;
class TextLabel;
class CanvasGroup;

class MainMenuController : public Component {
 public:
  SceneObject* mainCamera = nullptr;       // camera of the menu view
  SceneObject* secondaryCamera = nullptr;  // camera of the garage view
  TextLabel* coinsText = nullptr;          // "N cr"; the garage rewrites it after a purchase
  CanvasGroup* mainMenu = nullptr;         // the menu's buttons
  SceneObject* carSelection = nullptr;     // the garage panel
  SceneObject* optionsMenu = nullptr;      // the options panel

  void begin() override;

  void OptionsMenuOpen();
  void OptionsMenuClose();
  void PlayOpenCarSelection();
  void PlayCloseCarSelection();

  // The credits as every label of the game shows them.
  static std::string creditsLabel(int credits) { return std::to_string(credits) + " cr"; }
  static void describe(ComponentFields<MainMenuController>& f);

 private:
  PlayerWealth* playerWealth = nullptr;
};

}  // namespace wr
