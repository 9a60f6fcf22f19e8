#pragma once
// Feeds the player's named input axes into the drive model, once per physics tick, while the
// race management lets the player drive.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class CarController;

class CarUserControl : public Component {
 public:
  CarController* m_Car = nullptr;  // on the same object, found when created

  void created() override;
  void physicsTick() override;
  static void describe(ComponentFields<CarUserControl>& f);
};

}  // namespace wr
