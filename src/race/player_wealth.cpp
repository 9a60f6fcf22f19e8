/*
 * Copies the stored credits, vehicle count and current vehicle into fields once, at creation; a
 * key the store lacks yields its default, and nothing here writes back to the store.
 */
#include "race/player_wealth.h"

#include "platform/engine.h"
#include "platform/preference_store.h"

namespace wr {

void PlayerWealth::created() {
  PreferenceStore& prefs = engine().prefs();
  creditsInPossession = prefs.getInt("CreditsTotal", 5000);
  carsInPossession = prefs.getInt("CarsInPossession", 1);
  currentActiveCar = prefs.getInt("CurrentCar", 1);
}

void PlayerWealth::describe(ComponentFields<PlayerWealth>& f) {
  f.inspect("creditsInPossession", &PlayerWealth::creditsInPossession)
      .inspect("carsInPossession", &PlayerWealth::carsInPossession)
      .inspect("currentActiveCar", &PlayerWealth::currentActiveCar);
}

}  // namespace wr
