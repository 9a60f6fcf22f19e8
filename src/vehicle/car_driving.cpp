#include "vehicle/car_driving.h"

#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/time.h"
#include "platform/transform.h"

namespace wr {

namespace {
constexpr const char* kBody = "a RigidBody on the vehicle";
}  // namespace

void CarDriving::begin() {
  rb = getComponent<RigidBody>();
  found(rb, kBody);
  topSpeedNormalized = topSpeed / 100;
}

void CarDriving::physicsTick() {
  const Input& input = engine().input();
  const float dt = time().deltaTime;
  if (grounded) {
    const float h = input.virtualAxis("Horizontal");
    const float v = input.virtualAxis("Vertical");
    if (found(rb, kBody)) rb->setConstraints(RigidbodyConstraints::None);
    // Only the sign of the accelerator counts; the speed eases towards a drag-limited value.
    if (v != 0) {
      const float old = currentSpeed;
      if (v > 0)
        currentSpeed = old + accelerationRate * dt + (old / -15) * dt;
      else
        currentSpeed = old - accelerationRate * dt + (old / 15) * dt;
    }
    if (v == 0) {
      if (currentSpeed > 0)
        currentSpeed -= decelerationRate * dt;
      else if (currentSpeed < 0)
        currentSpeed += decelerationRate * dt;
    }
    if (h != 0) transform().rotate(transform().up() * 2.0f * h, Space::Self);
    if (currentSpeed > topSpeedNormalized) currentSpeed += accelerationRate * -1.8f * dt;
  }
  // One step per physics tick, not scaled by time.
  transform().translate(math::kForward * currentSpeed, Space::Self);
  log(grounded ? "True" : "False");
  if (!grounded) {
    currentSpeed -= decelerationRate * dt;
    if (found(rb, kBody)) rb->setConstraints(RigidbodyConstraints::FreezeRotation);
  }
}

void CarDriving::triggerEnter(Collider& other) {
  if (other.tag() == "Track") grounded = true;
}

void CarDriving::triggerExit(Collider& other) {
  // Leaving a Track volume changes nothing; the tag must contain Jump.
  if (other.tag().find("Jump") != std::string::npos) grounded = false;
}

void CarDriving::describe(ComponentFields<CarDriving>& f) {
  f.field("topSpeed", &CarDriving::topSpeed).field("accelerationRate", &CarDriving::accelerationRate);
  f.inspect("currentSpeed", &CarDriving::currentSpeed)
      .inspect("grounded", &CarDriving::grounded)
      .inspect("topSpeedNormalized", &CarDriving::topSpeedNormalized);
}

}  // namespace wr
