/*
 * Adds a radius to the common collider, half a metre by default.
 */
#pragma once
#include "platform/physics/collider.h"

namespace wr {

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  static void describe(ComponentFields<SphereCollider>& f);
};

}  // namespace wr
