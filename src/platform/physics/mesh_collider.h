#pragma once
// A static triangle mesh for roads and terrain: a flat tiled grid (`size` in metres split into
// tiles of `tileSize`), or explicit triangles (`vertices` and `triangles`, in local space).
// A mesh is always static, even below a RigidBody; its object's scale is baked in when the
// collider is enabled.
#include <vector>

#include "platform/physics/collider.h"

namespace wr {

class MeshCollider : public Collider {
 public:
  Vec2 size{100, 100};  // grid extent along X and Z, centred on the object
  float tileSize = 10;
  std::vector<Vec3> vertices;  // explicit mesh instead of the grid when not empty
  std::vector<int> triangles;  // three vertex indices each
  static void describe(ComponentFields<MeshCollider>& f);
};

}  // namespace wr
