#pragma once
// Whether the player owns one vehicle of the garage. Vehicle 1 is the starting vehicle, always
// owned; every other reads its ownership key each time its model is shown, and writes it back,
// so the key exists from the first showing on.
#include <string>

#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class CarPossessionStatus : public Component {
 public:
  int carNumber = 1;                    // 1 to 8; 1 is the starting vehicle
  bool carAlreadyInPossession = false;  // refreshed each time the model is shown
  int carOwned = 0;                     // the stored value, 0 or 1
  int carValue = 0;                     // price in credits

  void created() override;
  void enabled() override;

  // "OwnedCarNumber" and the number's digits, nothing between.
  static std::string ownershipKey(int carNumber) { return "OwnedCarNumber" + std::to_string(carNumber); }
  static void describe(ComponentFields<CarPossessionStatus>& f);
};

}  // namespace wr
