#pragma once
// The scene's way onto the screen where a quality level draws it without multisampling: one pass
// over the screen's pixels that smooths stair-stepped edges (the scene's brightness is compared
// across its neighbours and blended along the edge it finds, in the manner of FXAA) and, where the
// scene was drawn smaller than the screen, stretches it with linear filtering in the same pass.
// Flat areas cost five texture reads, edges four more. Needs a current GL ES 3 context.
#include <GLES3/gl3.h>

namespace wr {

class EdgeFilter {
 public:
  EdgeFilter();
  ~EdgeFilter();
  EdgeFilter(const EdgeFilter&) = delete;
  EdgeFilter& operator=(const EdgeFilter&) = delete;

  bool ok() const { return program_ != 0; }
  // Draws `sceneTexture` (`sceneWidth` x `sceneHeight`, linearly filtered) over the bound
  // framebuffer's `width` x `height`.
  void draw(GLuint sceneTexture, int sceneWidth, int sceneHeight, int width, int height) const;

 private:
  GLuint program_ = 0, vao_ = 0;
  GLint texel_ = -1, scene_ = -1;
};

}  // namespace wr
