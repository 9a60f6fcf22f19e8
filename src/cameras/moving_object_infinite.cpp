#include "cameras/moving_object_infinite.h"

#include "platform/physics/rigid_body.h"

namespace wr {

void MovingObjectInfinite::begin() {
  body = getComponent<RigidBody>();
  found(body, "a RigidBody on its object");
  startSequence(MoveObject());
}

TimedSequence MovingObjectInfinite::MoveObject() {
  for (;;) {
    if (found(body, "a RigidBody on its object"))
      body->setVelocity(Vec3(speedRight, speedUp, speedForward) * speedMultiplier);
    co_await NextPhysicsStep();
  }
}

void MovingObjectInfinite::describe(ComponentFields<MovingObjectInfinite>& f) {
  f.field("speedForward", &MovingObjectInfinite::speedForward)
      .field("speedUp", &MovingObjectInfinite::speedUp)
      .field("speedRight", &MovingObjectInfinite::speedRight)
      .field("speedMultiplier", &MovingObjectInfinite::speedMultiplier);
}

}  // namespace wr
