#include "platform/render/shadow_pass.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/camera.h"
#include "platform/render/frustum.h"
#include "platform/render/mesh_batcher.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/scene_lighting.h"
#include "platform/render/scene_programs.h"
#include "platform/transform.h"

namespace wr {

ShadowPass::ShadowPass() {
  ensureMap(stillMap_, 1, ScenePrograms::kStillShadowUnit);
  ensureMap(movingMap_, 1, ScenePrograms::kMovingShadowUnit);
}

ShadowPass::~ShadowPass() {
  for (Map* m : {&stillMap_, &movingMap_}) {
    if (m->fbo) glDeleteFramebuffers(1, &m->fbo);
    if (m->tex) glDeleteTextures(1, &m->tex);
  }
}

void ShadowPass::ensureMap(Map& m, int size, int unit) {
  if (m.tex && size == m.size) return;
  if (m.fbo) glDeleteFramebuffers(1, &m.fbo);
  if (m.tex) glDeleteTextures(1, &m.tex);
  m.size = size;
  glGenTextures(1, &m.tex);
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, m.tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glActiveTexture(GL_TEXTURE0);
  glGenFramebuffers(1, &m.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.tex, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (&m == &stillMap_) stillValid_ = false;
}

void ShadowPass::bindMaps() const {
  glActiveTexture(GL_TEXTURE0 + ScenePrograms::kStillShadowUnit);
  glBindTexture(GL_TEXTURE_2D, stillMap_.tex);
  glActiveTexture(GL_TEXTURE0 + ScenePrograms::kMovingShadowUnit);
  glBindTexture(GL_TEXTURE_2D, movingMap_.tex);
  glActiveTexture(GL_TEXTURE0);
}

void ShadowPass::trackCasters(const Scene& scene, const std::vector<DrawItem>& items) {
  if (&scene != trackedScene_) {
    tracks_.clear();
    trackedScene_ = &scene;
    stillValid_ = false;
  }
  ++frameNumber_;
  stillCasters_.clear();
  movingCasters_.clear();
  for (const DrawItem& it : items) {
    if (!it.renderer->castShadows || it.renderer->primitive() == PrimitiveMesh::Plane || it.renderer->material().color.a < 0.99f)
      continue;
    Track& t = tracks_[it.renderer];
    if (t.seen + 1 != frameNumber_ || t.model != it.model) {
      t.model = it.model;
      t.stillFrames = 0;
    } else if (t.stillFrames < kStillAfterFrames) {
      ++t.stillFrames;
    }
    t.seen = frameNumber_;
    (t.stillFrames >= kStillAfterFrames ? stillCasters_ : movingCasters_).push_back(&it);
  }
  if (tracks_.size() > 2 * items.size() + 64)
    std::erase_if(tracks_, [this](const auto& entry) { return entry.second.seen != frameNumber_; });
}

void ShadowPass::drawCasters(Map& m, std::vector<const DrawItem*>& casters, int segments, MeshBatcher& batcher,
                             Drawn& drawn) {
  glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
  glViewport(0, 0, m.size, m.size);
  glClear(GL_DEPTH_BUFFER_BIT);
  drawn.casters += static_cast<int>(casters.size());
  batcher.add(casters, segments, false);
  batcher.flush();
}

ShadowPass::Drawn ShadowPass::render(const Scene& scene, const Camera& cam, const SceneLighting& lights,
                                     const std::vector<DrawItem>& items, const Settings& settings,
                                     const ScenePrograms& programs, MeshBatcher& batcher) {
  Drawn drawn;
  const int size = settings.mapSize;
  ensureMap(stillMap_, size, ScenePrograms::kStillShadowUnit);
  ensureMap(movingMap_, size, ScenePrograms::kMovingShadowUnit);
  const GLint filter = settings.smooth ? GL_LINEAR : GL_NEAREST;
  for (int unit : {ScenePrograms::kStillShadowUnit, ScenePrograms::kMovingShadowUnit}) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, unit == ScenePrograms::kStillShadowUnit ? stillMap_.tex : movingMap_.tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  }
  glActiveTexture(GL_TEXTURE0);
  const Transform& t = cam.transform();
  const float reach = std::min(cam.farClip, 60.0f);
  const Vec3 centre = t.position() + t.forward() * (reach * 0.4f);
  const float radius = reach * 0.6f;
  // The box keeps to a grid in the light's own axes; it is a little larger than the area to
  // shadow so that the area stays inside it wherever on the grid it stands.
  const Vec3 up = std::abs(lights.sunDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Vec3 right = glm::normalize(glm::cross(lights.sunDir, up));
  const Vec3 lightUp = glm::cross(right, lights.sunDir);
  const float step = radius / 8;
  const glm::ivec3 cell(static_cast<int>(std::floor(glm::dot(centre, right) / step + 0.5f)),
                        static_cast<int>(std::floor(glm::dot(centre, lightUp) / step + 0.5f)),
                        static_cast<int>(std::floor(glm::dot(centre, lights.sunDir) / step + 0.5f)));
  const Vec3 snapped = (right * static_cast<float>(cell.x) + lightUp * static_cast<float>(cell.y) +
                        lights.sunDir * static_cast<float>(cell.z)) * step;
  const float half = radius + step * 0.75f;
  const Mat4 view = glm::lookAt(snapped - lights.sunDir * 150.0f, snapped, up);
  lightViewProj_ = glm::ortho(-half, half, -half, half, 1.0f, 400.0f) * view;
  const Frustum frustum(lightViewProj_);

  trackCasters(scene, items);
  auto inBox = [&](std::vector<const DrawItem*>& list) {
    std::erase_if(list, [&](const DrawItem* it) { return !frustum.sees(it->centre, it->radius); });
  };
  inBox(stillCasters_);
  inBox(movingCasters_);
  StillKey key{lights.sunDir, cell, half, size, 0};
  for (const DrawItem* it : stillCasters_)
    key.casters = (key.casters ^ reinterpret_cast<std::uintptr_t>(it->renderer)) * 1099511628211ull;
  key.casters ^= stillCasters_.size();

  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Back faces into the map keep lit faces from shadowing themselves.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glFrontFace(GL_CCW);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  programs.useDepthOnly(lightViewProj_);
  batcher.useProgram(programs.depthOnly(), -1);
  if (!stillValid_ || !(key == stillKey_)) {
    drawCasters(stillMap_, stillCasters_, settings.segments, batcher, drawn);
    stillKey_ = key;
    stillValid_ = true;
    drawn.stillMapDrawn = true;
  }
  movingShadows_ = !movingCasters_.empty();
  if (movingShadows_) drawCasters(movingMap_, movingCasters_, settings.segments, batcher, drawn);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glCullFace(GL_BACK);
  return drawn;
}

}  // namespace wr
