#include "platform/render/scene_target.h"

#include "platform/log.h"
#include "platform/render/edge_filter.h"
#include "platform/render/screen_stretch.h"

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
  if (sceneTexture_) glDeleteTextures(1, &sceneTexture_);
  if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
  if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
  if (resolveTexture_) glDeleteTextures(1, &resolveTexture_);
  sceneFbo_ = sceneColor_ = sceneDepth_ = sceneTexture_ = resolveFbo_ = resolveTexture_ = 0;
}

void SceneTarget::ensure(int w, int h, int samples) {
  if (sceneFbo_ && w == width_ && h == height_ && samples == samples_) return;
  release();
  width_ = w;
  height_ = h;
  samples_ = samples;
  glGenRenderbuffers(1, &sceneDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
  glGenFramebuffers(1, &sceneFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  if (samples > 0) {
    glGenRenderbuffers(1, &sceneColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format_, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
  } else {
    sceneTexture_ = linearTexture(GL_RGBA8, w, h);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTexture_, 0);
  }
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  // Where the multisampled scene is resolved, or the filtered one is put, before a stretch.
  resolveTexture_ = linearTexture(samples > 0 ? format_ : GL_RGBA8, w, h);
  glGenFramebuffers(1, &resolveFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveTexture_, 0);
}

GLuint SceneTarget::linearTexture(GLenum format, int w, int h) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexStorage2D(GL_TEXTURE_2D, 1, format, w, h);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

// A multisampled framebuffer can only be resolved into a target of its own size, so a scaled
// scene takes a second copy.
int SceneTarget::toScreen(int sw, int sh, int screenW, int screenH, const EdgeFilter& edges,
                          const ScreenStretch& stretch, Log& log, int screenX, int screenY) {
  const bool sameSize = sw == screenW && sh == screenH;
  // A copy onto the screen keeps its rectangle: one at an offset (a letterboxed band) goes
  // through the resolving target first.
  const bool atCorner = screenX == 0 && screenY == 0;
  if (sceneTexture_ && sameSize && atCorner) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    edges.draw(sceneTexture_, sw, sh);
    return 1;
  }
  // Smoothed at the scene's own size, then stretched in one linearly filtered draw.
  if (sceneTexture_) {
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    edges.draw(sceneTexture_, sw, sh);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    stretch.draw(resolveTexture_, screenX, screenY, screenW, screenH);
    return 2;
  }
  int blits = 0;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  if (sameSize && atCorner && directResolve_) {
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
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
  glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  ++blits;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  stretch.draw(resolveTexture_, screenX, screenY, screenW, screenH);
  ++blits;
  return blits;
}

}  // namespace wr
