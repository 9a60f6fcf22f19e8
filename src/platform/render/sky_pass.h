#pragma once
// The sky behind a camera's scene: a gradient from a pale haze at the horizon to a deeper blue
// overhead, with a soft glow around the sun, drawn after the opaque meshes at the far plane so
// that it only shades the pixels nothing covered. Its horizon colour is also the colour distance
// fades into (the fog of the lit and unlit programs), so far objects sink into the haze instead
// of being cut off at the far clip. Needs a current GL ES 3 context.
#include <GLES3/gl3.h>

#include "platform/math.h"

namespace wr {

// The colours of one camera's sky, from its background colour (the sky's overall tint).
struct SkyColors {
  Vec3 zenith, horizon;
  static SkyColors fromBackground(Vec3 background);
};

class SkyPass {
 public:
  SkyPass();
  ~SkyPass();
  SkyPass(const SkyPass&) = delete;
  SkyPass& operator=(const SkyPass&) = delete;

  bool ok() const { return program_ != 0; }
  // Over the bound framebuffer's viewport, behind what is drawn (depth test on, no depth write).
  void draw(const Mat4& viewProj, Vec3 cameraPos, const SkyColors& colors, Vec3 sunDir, Vec3 sunColor) const;

 private:
  GLuint program_ = 0, vao_ = 0;
  GLint invViewProj_ = -1, cameraPos_ = -1, zenith_ = -1, horizon_ = -1, sunDir_ = -1, sunColor_ = -1;
};

}  // namespace wr
