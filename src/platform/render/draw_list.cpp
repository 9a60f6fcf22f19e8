#include "platform/render/draw_list.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/effects/particle_system.h"
#include "platform/effects/wheel_effects.h"
#include "platform/render/camera.h"
#include "platform/render/effects_painter.h"
#include "platform/render/frustum.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model_cache.h"
#include "platform/scene.h"
#include "platform/transform.h"

namespace wr {

void DrawList::gather(Scene& scene, EffectsPainter& effects) {
  items_.clear();
  cameras_.clear();
  lights_.clear();
  effects.beginFrame();
  for (const SceneObject* root : scene.roots()) gather(*root, effects);
}

// A mesh renderer switched off on a particle system's object hides its particles too: it is
// that effect's renderer switch (the hose's key 1 flips it).
void DrawList::gather(const SceneObject& o, EffectsPainter& effects) {
  if (!o.activeInHierarchy()) return;
  bool rendererOff = false;
  for (const auto& c : o.components())
    if (!c->isEnabled() && dynamic_cast<const MeshRenderer*>(c.get())) rendererOff = true;
  for (const auto& c : o.components()) {
    if (!c->isEnabled()) continue;
    if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get())) add(*r);
    else if (const auto* p = dynamic_cast<const ParticleSystem*>(c.get())) {
      if (!rendererOff) effects.add(*p);
    } else if (const auto* w = dynamic_cast<const WheelEffects*>(c.get())) {
      effects.add(*w);
    } else if (auto* cam = dynamic_cast<Camera*>(c.get())) {
      cameras_.push_back(cam);
    } else if (const auto* light = dynamic_cast<const Light*>(c.get())) {
      lights_.push_back(light);
    }
  }
  for (const SceneObject* child : o.children()) gather(*child, effects);
}

void DrawList::add(const MeshRenderer& r) {
  DrawItem it;
  it.renderer = &r;
  it.mesh = r.modelMesh();
  it.model = r.transform().localToWorldMatrix() * glm::translate(Mat4(1), r.offset) * glm::scale(Mat4(1), r.size);
  it.normal = glm::transpose(glm::inverse(glm::mat3(it.model)));
  // A primitive fills the unit cube round its origin; a model its own box.
  Vec3 centre(0), half(0.5f);
  if (const ModelMesh* m = r.modelMesh()) {
    centre = 0.5f * (m->boundsMin + m->boundsMax);
    half = 0.5f * (m->boundsMax - m->boundsMin);
  }
  it.centre = Vec3(it.model * Vec4(centre, 1));
  const Vec3 x = Vec3(it.model[0]) * half.x, y = Vec3(it.model[1]) * half.y, z = Vec3(it.model[2]) * half.z;
  it.radius = std::sqrt(glm::dot(x, x) + glm::dot(y, y) + glm::dot(z, z));
  it.viewDepth = 0;
  items_.push_back(it);
}

int DrawList::cull(const Mat4& view, const Mat4& proj, const Mat4& viewProj, int viewportHeight, float minPixels) {
  opaque_.clear();
  transparent_.clear();
  const Frustum frustum(viewProj);
  // An object smaller than a fraction of a pixel on this target adds nothing one could see
  // but still costs its triangles' setup; perspective views leave such ones out.
  const bool perspective = proj[2][3] != 0.0f;
  const float pixelsPerUnitAtOne = proj[1][1] * 0.5f * static_cast<float>(viewportHeight);
  int culled = 0;
  for (DrawItem& it : items_) {
    if (!frustum.sees(it.centre, it.radius)) {
      ++culled;
      continue;
    }
    it.mesh = it.renderer->modelMesh();
    if (perspective) {
      const float depth = -(view * Vec4(it.centre, 1)).z;
      if (depth > it.radius && it.radius * pixelsPerUnitAtOne < minPixels * depth) {
        ++culled;
        continue;
      }
      if (it.renderer->farMesh() && depth > it.renderer->farDistance) it.mesh = it.renderer->farMesh();
    }
    if (it.renderer->material().color.a < 0.99f) {
      it.viewDepth = (view * Vec4(it.centre, 1)).z;
      transparent_.push_back(&it);
    } else {
      opaque_.push_back(&it);
    }
  }
  return culled;
}

}  // namespace wr
