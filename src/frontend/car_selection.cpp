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
void setActive(SceneObject* o, bool on) {
  if (o) o->setActive(on);
}
template <class T> T* on(SceneObject* o) { return o ? o->getComponent<T>() : nullptr; }
}  // namespace

void CarSelection::begin() {
  carPriceText->setText("");
  playerWealth = scene().findComponent<PlayerWealth>();
  if (allCars.empty()) return;
  carDisplay = engine().prefs().getInt("ActiveCar", 0);
  // The garage only ever stores indices of its own vehicles; anything else opens on the first.
  if (carDisplay < 0 || carDisplay > lastIndex()) carDisplay = 0;
  if (carDisplay == 0) setActive(prevCarArrow, false);
  if (carDisplay == lastIndex()) setActive(nextCarArrow, false);
  deactivateAll();
  setActive(allCars[carDisplay], true);
  showOwnership(false);
  showStats();
}

void CarSelection::PrevCar() { step(-1); }
void CarSelection::NextCar() { step(+1); }

void CarSelection::step(int by) {
  const int next = carDisplay + by;
  if (next < 0 || next > lastIndex()) return;  // the arrow is hidden there; a stray call does nothing
  deactivateAll();
  carDisplay = next;
  SceneObject* opposite = by < 0 ? nextCarArrow : prevCarArrow;
  if (opposite && !opposite->activeSelf()) opposite->setActive(true);
  if (by < 0 && carDisplay == 0) setActive(prevCarArrow, false);
  if (by > 0 && carDisplay == lastIndex()) setActive(nextCarArrow, false);
  setActive(allCars[carDisplay], true);
  showOwnership(true);
  showStats();
}

void CarSelection::showOwnership(bool storeWhenOwned) {
  const CarPossessionStatus* status = on<CarPossessionStatus>(allCars[carDisplay]);
  const bool owned = carDisplay == 0 || (status && status->carAlreadyInPossession);
  if (owned) {
    carPriceText->setText("");
    setActive(buyCarButton, false);
    setActive(lockImage, false);
    if (storeWhenOwned) engine().prefs().setInt("ActiveCar", carDisplay);
    return;
  }
  const int price = status ? status->carValue : 0;
  setActive(buyCarButton, true);
  carPriceText->setText("Price: " + std::to_string(price) + " cr");
  const bool affordable = playerWealth && playerWealth->creditsInPossession >= price;
  // The button may be the object itself or sit on it with the price (an offer card).
  if (Button* buy = buyCarButton ? buyCarButton->getComponentInChildren<Button>(true) : nullptr) buy->setInteractable(affordable);
  setActive(lockImage, !affordable);
}

void CarSelection::showStats() {
  const CarStats* stats = on<CarStats>(allCars[carDisplay]);
  if (!stats) return;
  speedSlider->setValue(float(stats->speed));
  powerSlider->setValue(float(stats->power));
  steerSlider->setValue(float(stats->steering));
}

void CarSelection::deactivateAll() {
  for (SceneObject* car : allCars) setActive(car, false);
}

void CarSelection::describe(ComponentFields<CarSelection>& f) {
  using C = CarSelection;
  f.required("carPriceText", &C::carPriceText)
      .field("prevCarArrow", &C::prevCarArrow)
      .field("nextCarArrow", &C::nextCarArrow)
      .field("buyCarButton", &C::buyCarButton)
      .field("lockImage", &C::lockImage)
      .field("playButton", &C::playButton)
      .required("speedSlider", &C::speedSlider)
      .required("powerSlider", &C::powerSlider)
      .required("steerSlider", &C::steerSlider)
      .field("allCars", &C::allCars)
      .inspect("carDisplay", &C::carDisplay)
      .action("PrevCar", &C::PrevCar)
      .action("NextCar", &C::NextCar);
}

}  // namespace wr
