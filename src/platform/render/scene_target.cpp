#include "platform/render/scene_target.h"

#include "platform/log.h"

namespace wr {

SceneTarget::SceneTarget() {
  // A resolving copy needs the window's format: without alpha there, the scene has none.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint alphaBits = 8;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
  while (glGetError() != GL_NO_ERROR) {
  }
  if (alphaBits == 0) format_ = GL_RGB8;
}

SceneTarget::~SceneTarget() { release(); }

void SceneTarget::release() {
  if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
  if (sceneColor_) glDeleteRenderbuffers(1, &sceneColor_);
  if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
  if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
  if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
  sceneFbo_ = sceneColor_ = sceneDepth_ = resolveFbo_ = resolveColor_ = 0;
}

void SceneTarget::ensure(int w, int h, int samples) {
  if (sceneFbo_ && w == width_ && h == height_ && samples == samples_) return;
  release();
  width_ = w;
  height_ = h;
  samples_ = samples;
  glGenRenderbuffers(1, &sceneColor_);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, samples > 0 ? format_ : GL_RGBA8, w, h);
  glGenRenderbuffers(1, &sceneDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
  glGenFramebuffers(1, &sceneFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  if (samples > 0) {
    glGenRenderbuffers(1, &resolveColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, format_, w, h);
    glGenFramebuffers(1, &resolveFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
  }
}

// A multisampled framebuffer can only be resolved into a target of its own size, so a scaled
// scene takes a second copy.
int SceneTarget::toScreen(int sw, int sh, int screenW, int screenH, Log& log, int screenX, int screenY) {
  const bool sameSize = sw == screenW && sh == screenH;
  // A resolving copy keeps its rectangle: one at an offset (a letterboxed band) resolves first.
  const bool atCorner = screenX == 0 && screenY == 0;
  int blits = 0;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  if (resolveFbo_ && sameSize && atCorner && directResolve_) {
    while (glGetError() != GL_NO_ERROR) {
    }
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (glGetError() == GL_NO_ERROR) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return 1;
    }
    directResolve_ = false;
    log.info("Renderer", "the screen's format takes no resolving copy: resolving first");
  }
  if (resolveFbo_) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    ++blits;
  }
  glBlitFramebuffer(0, 0, sw, sh, screenX, screenY, screenX + screenW, screenY + screenH, GL_COLOR_BUFFER_BIT,
                    sameSize ? GL_NEAREST : GL_LINEAR);
  ++blits;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return blits;
}

}  // namespace wr
