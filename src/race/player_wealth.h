#pragma once
// The player's money and vehicles as the store holds them, read once when the scene is created
// and kept for the scene. The race never changes these; a purchase in the garage writes the
// store and these fields together.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class PlayerWealth : public Component {
 public:
  int creditsInPossession = 0;  // "CreditsTotal", default 5000
  int carsInPossession = 0;     // "CarsInPossession", default 1
  int currentActiveCar = 0;     // "CurrentCar", default 1; nobody uses it

  void created() override;
  static void describe(ComponentFields<PlayerWealth>& f);
};

}  // namespace wr
