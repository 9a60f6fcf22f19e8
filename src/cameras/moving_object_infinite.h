#pragma once
// Pushes its rigid body at a constant world velocity, set again every physics step, so that
// collisions stop it for one step at most. The race sets speedRight of the site dumper.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class RigidBody;

class MovingObjectInfinite : public Component {
 public:
  float speedForward = 0.1f;  // along world z
  float speedUp = 0;          // along world y
  float speedRight = 0;       // along world x
  float speedMultiplier = 1;

  void begin() override;
  TimedSequence MoveObject();
  static void describe(ComponentFields<MovingObjectInfinite>& f);

 private:
  RigidBody* body = nullptr;
};

}  // namespace wr
