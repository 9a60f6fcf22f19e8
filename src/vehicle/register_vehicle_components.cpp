#include "game/game_components.h"
#include "platform/component_registry.h"
#include "vehicle/car_controller.h"
#include "vehicle/car_driving.h"
#include "vehicle/car_user_control.h"
#include "vehicle/car_wheel.h"
#include "vehicle/vehicle_horn.h"

namespace wr {

// The player's vehicle: drive model, input, wheel visuals and horn.
void registerVehicleComponents() {
  ComponentRegistry& r = ComponentRegistry::global();
  r.add<CarController>("CarController");
  r.add<CarUserControl>("CarUserControl");
  r.add<CarDriving>("CarDriving");
  r.add<CarWheel>("CarWheel");
  r.add<VehicleHorn>("VehicleHorn");
}

}  // namespace wr
