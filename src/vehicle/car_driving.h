#pragma once
// A simple driver without wheel physics: moves and turns its object directly from the
// virtual-input axes, and knows from trigger volumes whether it is on the track.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class RigidBody;

class CarDriving : public Component {
 public:
  float topSpeed = 100;          // hundredths of a world unit per physics tick
  float accelerationRate = 0.4f;  // speed change per second of accelerator
  float currentSpeed = 0;         // world units per physics tick, negative backwards

  void begin() override;
  void physicsTick() override;
  void triggerEnter(Collider& other) override;
  void triggerExit(Collider& other) override;
  bool isGrounded() const { return grounded; }
  static void describe(ComponentFields<CarDriving>& f);

 private:
  float decelerationRate = 0.1f;  // per second, coasting or airborne
  float topSpeedNormalized = 0;
  RigidBody* rb = nullptr;
  bool grounded = true;
};

}  // namespace wr
