#pragma once
// The smoothing of the scene's edges where a quality level draws it without multisampling: one
// pass over the scene at its own size that finds where the brightness steps between a pixel and
// its four neighbours and blends the pixel towards the one across the edge (the sub-pixel part
// of FXAA's idea, without its search along the edge), so a stair step's corners soften. Five
// unfiltered reads a pixel and no branch: the software renderer's budget allows little more.
// Needs a current GL ES 3 context.
#include <GLES3/gl3.h>

namespace wr {

class EdgeFilter {
 public:
  EdgeFilter();
  ~EdgeFilter();
  EdgeFilter(const EdgeFilter&) = delete;
  EdgeFilter& operator=(const EdgeFilter&) = delete;

  bool ok() const { return program_ != 0; }
  // Draws `sceneTexture` smoothed into the bound framebuffer, of the same size.
  void draw(GLuint sceneTexture, int sceneWidth, int sceneHeight) const;

 private:
  GLuint program_ = 0, vao_ = 0;
  GLint last_ = -1, scene_ = -1;
};

}  // namespace wr
