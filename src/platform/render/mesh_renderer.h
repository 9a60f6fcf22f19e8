#pragma once
// Draws a primitive mesh (box, cylinder, sphere, capsule, plane), or a node of a model file, with
// the object's transform and its own material instance. A model's vertex colours are multiplied
// by the material's colour, so a model painted white takes the colour the game gives it.
#include <string>

#include "platform/component.h"
#include "platform/enum_range.h"
#include "platform/render/material.h"

namespace wr {

struct ModelMesh;

enum class PrimitiveMesh { Box = 0, Cylinder = 1, Sphere = 2, Capsule = 3, Plane = 4 };
template <> struct EnumRange<PrimitiveMesh> { static constexpr int count = 5; };

class MeshRenderer : public Component {
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  Vec3 size{1, 1, 1};  // local size of the primitive before the object's scale
  Vec3 offset{0};      // local offset of the primitive
  Color color{1, 1, 1, 1};  // the scene's colour for the material
  bool castShadows = true;
  // A .glb under the asset folder and a node in it ("" for its whole scene); when set, `mesh` is
  // not drawn and `size` scales the model. A file or node that cannot be read is logged once and
  // drawn as a box of `size`, so the gap shows.
  std::string model;
  std::string node;
  // A simpler form of the model (a node of the same file) drawn instead beyond `farDistance`
  // metres from a perspective camera; none when empty or the distance is 0.
  std::string farNode;
  float farDistance = 0;

  // The model's mesh, read when the renderer is created; null for a primitive or a fallback box.
  const ModelMesh* modelMesh() const { return modelMesh_; }
  // The primitive drawn where there is no model mesh: `mesh`, or the box standing in for a model.
  PrimitiveMesh primitive() const { return model.empty() ? mesh : PrimitiveMesh::Box; }
  const ModelMesh* farMesh() const { return farMesh_; }

  // This renderer's own material (a copy made for it on first use).
  Material& material();
  const Material& material() const;
  void created() override;
  static void describe(ComponentFields<MeshRenderer>& f);

 private:
  const ModelMesh* modelMesh_ = nullptr;
  const ModelMesh* farMesh_ = nullptr;
  mutable Material material_;
  mutable bool materialMade_ = false;
};

}  // namespace wr
