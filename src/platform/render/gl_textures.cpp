/*
 * Keeps one GL copy per texture, keyed by the texture's address and checked against its serial
 * number. Binding looks up the entry, stamps it with the current frame and then uploads pixels or
 * makes a render target only when the cached one no longer fits. The per-frame sweep compares
 * those stamps with the frame counter to find idle copies. The calls need the GL context that made
 * the objects to be current, destruction included.
 */
#include "platform/render/gl_textures.h"

#include <vector>

namespace wr {

namespace {
constexpr std::uint64_t kUnusedFramesBeforeRelease = 300;
}

GlTextures::~GlTextures() {
  for (auto& [t, e] : entries_) release(e);
}

void GlTextures::release(Entry& e) {
  if (e.framebuffer) glDeleteFramebuffers(1, &e.framebuffer);
  if (e.depth) glDeleteRenderbuffers(1, &e.depth);
  if (e.texture) glDeleteTextures(1, &e.texture);
  e.framebuffer = e.depth = e.texture = 0;
}

void GlTextures::applyFilter(const Texture& t) {
  const GLint mag = t.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  // No mipmaps are uploaded, so the minifying filter must be a plain one too; GL's default expects
  // mipmaps and would leave the texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mag);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
}

GlTextures::Entry& GlTextures::entryFor(const Texture& t) {
  Entry& e = entries_[&t];
  if (e.serial != t.serial()) {
    // Another texture lives at this address now.
    release(e);
    // The reset also clears the stored size, version and render flag, so nothing of the former
    // texture can pass for up to date.
    e = Entry();
    e.serial = t.serial();
  }
  e.lastUsed = frame_;
  return e;
}

GlTextures::Bound GlTextures::bind(const Texture& t) {
  Entry& e = entryFor(t);
  const bool render = dynamic_cast<const RenderTexture*>(&t) != nullptr;
  if (render) {
    // This may replace e.texture, so the name is read only afterwards. The reference e stays good
    // because the entry already exists and the nested lookup inserts nothing.
    framebuffer(static_cast<const RenderTexture&>(t));
    glBindTexture(GL_TEXTURE_2D, e.texture);
    applyFilter(t);
    return {e.texture, true};
  }
  if (!e.texture) glGenTextures(1, &e.texture);
  glBindTexture(GL_TEXTURE_2D, e.texture);
  // An unchanged texture costs only a bind. New pixels are noticed through the version number
  // alone, or through a change of size.
  if (e.version != t.version() || e.width != t.width() || e.height != t.height()) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t.pixels().empty() ? nullptr : t.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    e.version = t.version();
    e.width = t.width();
    e.height = t.height();
  }
  applyFilter(t);
  return {e.texture, false};
}

GLuint GlTextures::framebuffer(const RenderTexture& t) {
  Entry& e = entryFor(t);
  e.render = true;
  if (e.framebuffer && e.width == t.width() && e.height == t.height()) return e.framebuffer;
  // A change of size rebuilds texture, depth buffer and framebuffer together, and the old image is
  // lost.
  release(e);
  e.width = t.width();
  e.height = t.height();
  glGenTextures(1, &e.texture);
  glBindTexture(GL_TEXTURE_2D, e.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.width, e.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  applyFilter(t);
  glGenRenderbuffers(1, &e.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, e.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, e.width, e.height);
  // The caller may be drawing into another framebuffer when this is reached through bind, so its
  // binding is saved here and restored below. The 2D texture binding is left on the new texture.
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glGenFramebuffers(1, &e.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, e.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.texture, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, e.depth);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  return e.framebuffer;
}

bool GlTextures::readBack(RenderTexture& t) {
  auto it = entries_.find(&t);
  // Looks up without entryFor, so a texture no framebuffer was made for gets no entry, and reading
  // back does not count as use.
  if (it == entries_.end() || it->second.serial != t.serial() || !it->second.framebuffer) return false;
  const int w = t.width(), h = t.height();
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h * 4);
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, it->second.framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  auto& px = t.pixels();
  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  // GL returns the bottom row first, so rows are copied in reverse: with h = 4, row 0 of the
  // pixels comes from row 3 of the read.
  for (int y = 0; y < h; ++y)
    std::copy_n(rows.data() + (h - 1 - y) * stride, stride, px.data() + y * stride);
  return true;
}

void GlTextures::endFrame() {
  ++frame_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // A copy last used in frame 10 goes when the counter reaches 311. Render textures are kept
    // however long they idle, as their image exists only on the GPU and could not be uploaded
    // again.
    if (frame_ - it->second.lastUsed > kUnusedFramesBeforeRelease && !it->second.render) {
      release(it->second);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace wr
