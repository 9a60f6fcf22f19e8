#include "frontend/car_selection.h"

#include "frontend/car_possession_status.h"
#include "frontend/car_stats.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "race/player_wealth.h"

namespace wr {

namespace {
template <class T> T* on(SceneObject* o) { return o ? o->getComponent<T>() : nullptr; }
}  // namespace

void CarSelection::begin() {
  carPriceText->setText("");
  playerWealth = scene().findComponent<PlayerWealth>();
  if (allCars.empty()) return;
  carDisplay = engine().prefs().getInt("ActiveCar", 0);
  // The garage only ever stores indices of its own vehicles; anything else opens on the first.
  if (carDisplay < 0 || carDisplay > lastIndex()) carDisplay = 0;
  if (carDisplay == 0) prevCarArrow->setActive(false);
  if (carDisplay == lastIndex()) nextCarArrow->setActive(false);
  deactivateAll();
  if (optionalRef(allCars[carDisplay], "allCars")) allCars[carDisplay]->setActive(true);
  showOwnership(false);
  showStats();
}

SceneObject* CarSelection::shownCar() const {
  return carDisplay >= 0 && carDisplay <= lastIndex() ? allCars[carDisplay] : nullptr;
}

const char* CarSelection::tagFor(bool owned, bool affordable) {
  // An owned vehicle on display is always the one for the next race: showing it stored it.
  if (owned) return "OWNED - YOU DRIVE IT NEXT";
  return affordable ? "FOR SALE" : "LOCKED - NOT ENOUGH CREDITS";
}

void CarSelection::PrevCar() { step(-1); }
void CarSelection::NextCar() { step(+1); }

void CarSelection::step(int by) {
  const int next = carDisplay + by;
  if (next < 0 || next > lastIndex()) return;  // the arrow is hidden there; a stray call does nothing
  deactivateAll();
  carDisplay = next;
  SceneObject* opposite = by < 0 ? nextCarArrow : prevCarArrow;
  if (!opposite->activeSelf()) opposite->setActive(true);
  if (by < 0 && carDisplay == 0) prevCarArrow->setActive(false);
  if (by > 0 && carDisplay == lastIndex()) nextCarArrow->setActive(false);
  if (optionalRef(allCars[carDisplay], "allCars")) allCars[carDisplay]->setActive(true);
  showOwnership(true);
  showStats();
}

void CarSelection::showOwnership(bool storeWhenOwned) {
  const CarPossessionStatus* status = on<CarPossessionStatus>(allCars[carDisplay]);
  const bool owned = carDisplay == 0 || (status && status->carAlreadyInPossession);
  const int price = status ? status->carValue : 0;
  const bool affordable = playerWealth && playerWealth->creditsInPossession >= price;
  if (carTagText) {
    carTagText->setText(tagFor(owned, affordable));
    carTagText->color = owned ? Color{0.49f, 1, 0.49f, 1} : affordable ? Color{1, 0.82f, 0.12f, 1} : Color{1, 0.45f, 0.4f, 1};
  }
  if (owned) {
    carPriceText->setText("");
    buyCarButton->setActive(false);
    lockImage->setActive(false);
    if (storeWhenOwned) engine().prefs().setInt("ActiveCar", carDisplay);
    return;
  }
  buyCarButton->setActive(true);
  carPriceText->setText("Price: " + std::to_string(price) + " cr");
  // The button may be the object itself or sit on it with the price (an offer card).
  if (Button* buy = buyCarButton->getComponentInChildren<Button>(true)) buy->setInteractable(affordable);
  lockImage->setActive(!affordable);
}

void CarSelection::showStats() {
  const CarStats* stats = on<CarStats>(allCars[carDisplay]);
  if (carNameText) carNameText->setText(stats ? stats->carName : std::string());
  if (!stats) return;
  speedSlider->setValue(float(stats->speed));
  powerSlider->setValue(float(stats->power));
  steerSlider->setValue(float(stats->steering));
}

void CarSelection::deactivateAll() {
  for (SceneObject* car : allCars)
    if (optionalRef(car, "allCars")) car->setActive(false);
}

void CarSelection::describe(ComponentFields<CarSelection>& f) {
  using C = CarSelection;
  f.required("carPriceText", &C::carPriceText)
      .required("prevCarArrow", &C::prevCarArrow)
      .required("nextCarArrow", &C::nextCarArrow)
      .required("buyCarButton", &C::buyCarButton)
      .required("lockImage", &C::lockImage)
      .field("playButton", &C::playButton)
      .required("speedSlider", &C::speedSlider)
      .required("powerSlider", &C::powerSlider)
      .required("steerSlider", &C::steerSlider)
      .field("carNameText", &C::carNameText)
      .field("carTagText", &C::carTagText)
      .field("allCars", &C::allCars)
      .inspect("carDisplay", &C::carDisplay)
      .action("PrevCar", &C::PrevCar)
      .action("NextCar", &C::NextCar);
}

}  // namespace wr
