#pragma once
#include "platform/physics/collider.h"

namespace wr {

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};  // edge lengths in the object's local space (scaled by the object)
  void setSize(const Vec3& s);
  static void describe(ComponentFields<BoxCollider>& f);
};

}  // namespace wr
