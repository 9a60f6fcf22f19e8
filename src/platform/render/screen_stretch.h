#pragma once
// The scene's picture drawn onto a rectangle of the screen, stretched with linear filtering: one
// read a pixel from a plain program. A stretching glBlitFramebuffer of the same pixels took the
// software renderer's threads about 7 ms longer a frame at 1280x720 on two cores (it was half of a
// frame's CPU time without the 3D scene). Needs a current GL ES 3 context.
#include <GLES3/gl3.h>

namespace wr {

class ScreenStretch {
 public:
  ScreenStretch();
  ~ScreenStretch();
  ScreenStretch(const ScreenStretch&) = delete;
  ScreenStretch& operator=(const ScreenStretch&) = delete;

  bool ok() const { return program_ != 0; }
  // Draws the whole of `texture` (linearly filtered) over the rectangle at `x`, `y` (GL's lower
  // left corner, pixels) of the bound framebuffer.
  void draw(GLuint texture, int x, int y, int width, int height) const;

 private:
  GLuint program_ = 0, vao_ = 0;
  GLint picture_ = -1;
};

}  // namespace wr
