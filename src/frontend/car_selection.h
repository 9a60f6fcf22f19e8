#pragma once
// The garage browser: one vehicle model shown at a time, in the order of the race's player
// vehicles (index 0 is vehicle 1), with its name, a tag saying whether it is owned and driven
// next or for sale, its stat bars, its price and the lock picture when the player cannot afford
// it, the arrows and the buy button. Stepping onto an owned vehicle makes
// it the one for the next race at once ("ActiveCar").
//
// It sits on the garage panel, so its begin runs when the panel is first shown; its state lives
// with the main-menu scene and survives closing and reopening the panel.
#include <vector>

#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class PlayerWealth;
class TextLabel;
class Button;
class Slider;

class CarSelection : public Component {
 public:
  TextLabel* carPriceText = nullptr;
  SceneObject* prevCarArrow = nullptr;
  SceneObject* nextCarArrow = nullptr;
  SceneObject* buyCarButton = nullptr;  // the buy button, or the card holding it and the price
  SceneObject* lockImage = nullptr;
  Button* playButton = nullptr;  // wired in the scene; the browser leaves it alone
  Slider* speedSlider = nullptr;
  Slider* powerSlider = nullptr;
  Slider* steerSlider = nullptr;
  TextLabel* carNameText = nullptr;  // optional: the shown vehicle's name
  TextLabel* carTagText = nullptr;   // optional: "Owned - you drive it next", "For sale", "Locked"
  std::vector<SceneObject*> allCars;  // the vehicle models, display order; one active at a time
  int carDisplay = 0;                 // index in allCars of the shown vehicle

  void begin() override;

  void PrevCar();
  void NextCar();
  // The shown vehicle's model, or null with no vehicles.
  SceneObject* shownCar() const;
  // Name, tag, price line, buy button and lock again (after a purchase).
  void refreshShownCar() { showOwnership(false); }

  // The tag's words for a vehicle that is owned, or else affordable or not.
  static const char* tagFor(bool owned, bool affordable);

  static void describe(ComponentFields<CarSelection>& f);

 private:
  void step(int by);
  // Price line, buy button and lock for the shown vehicle; stores it as "ActiveCar" when owned.
  void showOwnership(bool storeWhenOwned);
  void showStats();
  void deactivateAll();
  int lastIndex() const { return static_cast<int>(allCars.size()) - 1; }

  PlayerWealth* playerWealth = nullptr;
};

}  // namespace wr
