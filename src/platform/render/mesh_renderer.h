#pragma once
// Draws a primitive mesh (box, cylinder, sphere, capsule, plane) with the object's transform and
// its own material instance. Objects such as vehicles and cranes are built from several of them.
#include <string>

#include "platform/component.h"
#include "platform/enum_range.h"
#include "platform/render/material.h"

namespace wr {

enum class PrimitiveMesh { Box = 0, Cylinder = 1, Sphere = 2, Capsule = 3, Plane = 4 };
template <> struct EnumRange<PrimitiveMesh> { static constexpr int count = 5; };

class MeshRenderer : public Component {
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  Vec3 size{1, 1, 1};  // local size of the primitive before the object's scale
  Vec3 offset{0};      // local offset of the primitive
  Color color{1, 1, 1, 1};  // the scene's colour for the material
  bool castShadows = true;

  // This renderer's own material (a copy made for it on first use).
  Material& material();
  const Material& material() const;
  void created() override;
  static void describe(ComponentFields<MeshRenderer>& f);

 private:
  mutable Material material_;
  mutable bool materialMade_ = false;
};

}  // namespace wr
