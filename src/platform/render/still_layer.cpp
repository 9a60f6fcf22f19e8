#include "platform/render/still_layer.h"


#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/scene_lighting.h"

namespace wr {

namespace {

// FNV-1a over raw bytes: the key only has to change when what it covers changes.
void mix(std::uint64_t& h, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
}

// Every part of the pixels: a copy of all of them is a plain copy for the software renderer, one
// of some (depth without its stencil) a draw.
constexpr GLbitfield kWhole = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;

}  // namespace

StillLayer::~StillLayer() {
  for (auto& [camera, picture] : pictures_) release(picture);
}

void StillLayer::release(Picture& p) {
  if (p.fbo) glDeleteFramebuffers(1, &p.fbo);
  if (p.color) glDeleteRenderbuffers(1, &p.color);
  if (p.depth) glDeleteRenderbuffers(1, &p.depth);
  p = Picture();
}

void StillLayer::track(const Scene& scene, const std::vector<DrawItem>& items) {
  if (&scene != trackedScene_) {
    tracks_.clear();
    for (auto& [camera, picture] : pictures_) release(picture);
    pictures_.clear();
    trackedScene_ = &scene;
  }
  ++frameNumber_;
  for (const DrawItem& it : items) {
    Track& t = tracks_[it.renderer];
    const Material& m = it.renderer->material();
    const void* mesh = it.renderer->modelMesh();
    if (t.seen + 1 != frameNumber_ || t.model != it.model || !(t.color == m.color) || t.mesh != mesh) {
      t.model = it.model;
      t.color = m.color;
      t.mesh = mesh;
      t.stillFrames = 0;
    } else if (t.stillFrames < kStillAfterFrames) {
      ++t.stillFrames;
    }
    t.seen = frameNumber_;
    t.still = t.stillFrames >= kStillAfterFrames && !m.texture;
  }
  if (tracks_.size() > 2 * items.size() + 64)
    std::erase_if(tracks_, [this](const auto& entry) { return entry.second.seen != frameNumber_; });
}

void StillLayer::split(const std::vector<const DrawItem*>& opaque, std::vector<const DrawItem*>& still,
                       std::vector<const DrawItem*>& moving) const {
  still.clear();
  moving.clear();
  for (const DrawItem* it : opaque) {
    const auto found = tracks_.find(it->renderer);
    (found != tracks_.end() && found->second.still ? still : moving).push_back(it);
  }
}

std::uint64_t StillLayer::lookOf(const SceneLighting* lights, const Color& background, float farClip, int segments) {
  std::uint64_t h = 14695981039346656037ull;
  mix(h, &background, sizeof(background));
  mix(h, &farClip, sizeof(farClip));
  mix(h, &segments, sizeof(segments));
  if (!lights) return h;
  for (const Vec3* v : {&lights->sunDir, &lights->sunColor, &lights->ambient}) mix(h, v, sizeof(Vec3));
  const int sun = lights->hasSun ? 1 : 0;
  mix(h, &sun, sizeof(sun));
  for (int i = 0; i < lights->points; ++i) {
    const auto at = static_cast<std::size_t>(i);
    mix(h, &lights->pointPos[at], sizeof(Vec3));
    mix(h, &lights->pointColor[at], sizeof(Vec3));
    mix(h, &lights->pointRange[at], sizeof(float));
  }
  return h;
}

std::uint64_t StillLayer::keyOf(const Mat4& viewProj, const glm::ivec4& viewport, std::uint64_t look,
                                const std::vector<const DrawItem*>& still) const {
  std::uint64_t h = 14695981039346656037ull;
  mix(h, &viewProj[0][0], sizeof(float) * 16);
  mix(h, &viewport[0], sizeof(int) * 4);
  mix(h, &look, sizeof(look));
  // The items' places and colours held while they counted as still; which ones and in which
  // form (a far one at a distance) is what can change.
  for (const DrawItem* it : still) {
    mix(h, &it->renderer, sizeof(it->renderer));
    mix(h, &it->mesh, sizeof(it->mesh));
  }
  return h;
}

bool StillLayer::restore(const Camera& camera, GLuint target, const Mat4& viewProj, const glm::ivec4& viewport,
                         std::uint64_t look, const std::vector<const DrawItem*>& still) {
  pendingKey_ = keyOf(viewProj, viewport, look, still);
  pendingViewport_ = viewport;
  const auto found = pictures_.find(&camera);
  if (found == pictures_.end() || !found->second.valid || found->second.key != pendingKey_) return false;
  const Picture& p = found->second;
  const int x = viewport.x, y = viewport.y, w = viewport.z, h = viewport.w;
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, p.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
  glBlitFramebuffer(x, y, x + w, y + h, x, y, x + w, y + h, kWhole, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  return true;
}

void StillLayer::keep(const Camera& camera, GLuint target, int targetWidth, int targetHeight) {
  Picture& p = pictures_[&camera];
  if (!p.fbo || p.width != targetWidth || p.height != targetHeight) {
    release(p);
    p.width = targetWidth;
    p.height = targetHeight;
    glGenRenderbuffers(1, &p.color);
    glBindRenderbuffer(GL_RENDERBUFFER, p.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, targetWidth, targetHeight);
    glGenRenderbuffers(1, &p.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, p.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, targetWidth, targetHeight);
    glGenFramebuffers(1, &p.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, p.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, p.depth);
    p.valid = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!p.valid) {
      release(p);
      glBindFramebuffer(GL_FRAMEBUFFER, target);
      return;
    }
  }
  const glm::ivec4& v = pendingViewport_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, p.fbo);
  while (glGetError() != GL_NO_ERROR) {
  }
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(v.x, v.y, v.x + v.z, v.y + v.w, v.x, v.y, v.x + v.z, v.y + v.w, kWhole, GL_NEAREST);
  // A copy the driver refused leaves nothing to restore from: such a camera draws in full.
  p.valid = glGetError() == GL_NO_ERROR;
  p.key = pendingKey_;
  glBindFramebuffer(GL_FRAMEBUFFER, target);
}

}  // namespace wr
