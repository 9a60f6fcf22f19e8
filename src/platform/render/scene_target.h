#pragma once
// The framebuffer the 3D scene is drawn into, at the size the quality level and the render
// scale give it (smaller than the screen while frames run late), and its way onto the screen
// with its edges smoothed either way. Multisampled where the level asks: in one resolving copy
// where the sizes allow, else resolved first and then stretched with linear filtering. Without
// samples the scene is a texture that the edge filter draws at its own size, then stretched onto
// the screen with linear filtering. Stretches are draws of the screen stretch's program, not
// blits, which the software renderer makes slow. Needs a current GL ES 3 context.
#include <GLES3/gl3.h>

namespace wr {

class EdgeFilter;
class Log;
class ScreenStretch;

class SceneTarget {
 public:
  SceneTarget();
  ~SceneTarget();
  SceneTarget(const SceneTarget&) = delete;
  SceneTarget& operator=(const SceneTarget&) = delete;

  // (Re)makes the framebuffer when the size or the samples changed.
  void ensure(int width, int height, int samples);
  GLuint framebuffer() const { return sceneFbo_; }
  // Copies the scene (`width` x `height` of it) onto the window's framebuffer of the screen's
  // size (at `screenX`, `screenY`: a letterboxed band) and leaves that bound; returns the copies
  // it took (the edge filter's pass is one).
  int toScreen(int width, int height, int screenWidth, int screenHeight, const EdgeFilter& edges,
               const ScreenStretch& stretch, Log& log, int screenX = 0, int screenY = 0);

 private:
  void release();
  // A colour texture of one level, read with linear filtering and clamped at its edges.
  static GLuint linearTexture(GLenum format, int width, int height);

  GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
  GLuint sceneTexture_ = 0;  // the colour without samples, read by the edge filter
  // Multisampled colour is resolved here first (the window's framebuffer may have another
  // format, no alpha, and a resolving copy needs the same one); the filtered scene goes here
  // before it is stretched.
  GLuint resolveFbo_ = 0, resolveTexture_ = 0;
  int width_ = 0, height_ = 0, samples_ = -1;
  GLenum format_ = GL_RGBA8;
  // The multisampled scene goes to the screen in one resolving copy where the sizes match,
  // unless the driver refused that once (a window format unlike the scene's).
  bool directResolve_ = true;
};

}  // namespace wr
