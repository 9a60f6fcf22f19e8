#pragma once
#include "platform/physics/collider.h"

namespace wr {

// A capsule along one of the object's axes; `height` is the whole length including both caps.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;  // 0 X, 1 Y, 2 Z
  static void describe(ComponentFields<CapsuleCollider>& f);
};

}  // namespace wr
