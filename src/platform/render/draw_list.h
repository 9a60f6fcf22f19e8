#pragma once
// What one frame draws, found in one walk over the active objects: the meshes with their world
// matrices and bounding spheres, the cameras and lights, and the particles and skid trails
// (handed to the effects painter). For each camera the list is then culled into the opaque and
// the transparent meshes it can see.
#include <vector>

#include "platform/math.h"

namespace wr {

class Camera;
class EffectsPainter;
class Light;
class MeshRenderer;
class Scene;
class SceneObject;
struct ModelMesh;

struct DrawItem {
  const MeshRenderer* renderer;
  const ModelMesh* mesh;  // the model's form for the camera last culled for; null for a primitive
  Mat4 model;
  glm::mat3 normal;
  Vec3 centre;      // of the bounding sphere, world space
  float radius;     // of the bounding sphere
  float viewDepth;  // transparent items: view-space z in the camera last culled for
};

class DrawList {
 public:
  // Replaces the last frame's contents with this frame's.
  void gather(Scene& scene, EffectsPainter& effects);

  // The items in scene order; the culled lists and the batches point into it.
  const std::vector<DrawItem>& items() const { return items_; }
  std::vector<Camera*>& cameras() { return cameras_; }  // this frame's enabled ones, in scene order
  const std::vector<const Light*>& lights() const { return lights_; }

  // Sorts the items a camera sees into opaque() and transparent() (unsorted), leaving out the
  // ones outside its view and, in a perspective view, the ones smaller than `minPixels` across
  // on a target `viewportHeight` pixels high; a model far enough away takes its simpler form.
  // Returns how many were left out.
  int cull(const Mat4& view, const Mat4& projection, const Mat4& viewProj, int viewportHeight, float minPixels);
  std::vector<const DrawItem*>& opaque() { return opaque_; }
  std::vector<const DrawItem*>& transparent() { return transparent_; }

 private:
  void gather(const SceneObject& o, EffectsPainter& effects);
  void add(const MeshRenderer& r);

  std::vector<DrawItem> items_;
  std::vector<Camera*> cameras_;
  std::vector<const Light*> lights_;
  std::vector<const DrawItem*> opaque_, transparent_;
};

}  // namespace wr
