#include "platform/render/mesh_renderer.h"

#include "platform/component_registry.h"
#include "platform/engine.h"
#include "platform/render/model_cache.h"
#include "platform/scene_object.h"

namespace wr {

// The model is looked up once, when the renderer comes into being; the cache has read each file
// at most once for the whole run, so a second copy of a template costs a map lookup.
void MeshRenderer::created() {
  if (model.empty()) return;
  ModelCache& cache = ModelCache::global();
  const ModelCache::Lookup found = cache.find(engine().assetDir(), engine().contentRoot(), model, node);
  modelMesh_ = found.mesh;
  if (!modelMesh_) {
    if (found.firstReport) engine().log().error("MeshRenderer", object().name() + ": " + found.error + "; drawn as a box");
    return;
  }
  if (farNode.empty() || farDistance <= 0) return;
  const ModelCache::Lookup far = cache.find(engine().assetDir(), engine().contentRoot(), model, farNode);
  farMesh_ = far.mesh;
  if (!farMesh_ && far.firstReport)
    engine().log().error("MeshRenderer", object().name() + ": " + far.error + "; drawn in full at every distance");
}

// The scene's colour seeds the material on first use; after that the material instance is the
// truth, so game code that recolours it (random traffic colours) is not undone.
Material& MeshRenderer::material() {
  if (!materialMade_) {
    material_.color = color;
    materialMade_ = true;
  }
  return material_;
}
const Material& MeshRenderer::material() const { return const_cast<MeshRenderer*>(this)->material(); }

void MeshRenderer::describe(ComponentFields<MeshRenderer>& f) {
  f.field("mesh", &MeshRenderer::mesh);
  f.field("size", &MeshRenderer::size);
  f.field("offset", &MeshRenderer::offset);
  f.field("color", &MeshRenderer::color);
  f.field("castShadows", &MeshRenderer::castShadows);
  f.field("model", &MeshRenderer::model);
  f.field("node", &MeshRenderer::node);
  f.field("farNode", &MeshRenderer::farNode);
  f.field("farDistance", &MeshRenderer::farDistance);
  f.inspectValue("materialColor", [](const MeshRenderer& r) {
    const Color& c = r.material().color;
    return nlohmann::json{c.r, c.g, c.b, c.a};
  });
}

}  // namespace wr
