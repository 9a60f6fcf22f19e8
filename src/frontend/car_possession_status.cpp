/*
 * Keeps one vehicle's ownership flags in step with its stored key. created() has to run before
 * enabled(), which takes vehicle 1's value from there instead of from the store.
 */
#include "frontend/car_possession_status.h"

#include "platform/engine.h"
#include "platform/preference_store.h"

namespace wr {

void CarPossessionStatus::created() {
  if (carNumber == 1) carOwned = 1;
}

void CarPossessionStatus::enabled() {
  const std::string key = ownershipKey(carNumber);
  // Vehicle 1 skips the read, so even a stored 0 is replaced by 1 below.
  if (carNumber != 1) carOwned = engine().prefs().getInt(key, 0);
  carAlreadyInPossession = carOwned != 0;
  engine().prefs().setInt(key, carOwned);
}

void CarPossessionStatus::describe(ComponentFields<CarPossessionStatus>& f) {
  using C = CarPossessionStatus;
  f.field("carNumber", &C::carNumber)
      .field("carAlreadyInPossession", &C::carAlreadyInPossession)
      .field("carValue", &C::carValue)
      .inspect("carOwned", &C::carOwned);
}

}  // namespace wr
