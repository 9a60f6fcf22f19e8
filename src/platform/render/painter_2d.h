#pragma once
// Batched 2D drawing in screen pixels (origin top left, y down) for the UI and the overlay:
// textured, tinted quads of any shape: one upload per begin and end, a draw for each change of texture.
#include <memory>
#include <vector>

#include <GLES3/gl3.h>

#include "platform/math.h"
#include "platform/overlay.h"

namespace wr {

class GlTextures;
class Texture;

class Painter2D {
 public:
  explicit Painter2D(GlTextures& textures);
  Painter2D(const Painter2D&) = delete;
  ~Painter2D();
  bool ok() const { return program_ != 0; }

  // Starts drawing into the bound framebuffer: an area of `width` x `height` pixels whose lower
  // left corner is at the origin (setOrigin; the framebuffer's corner unless set).
  void begin(int width, int height);
  void setOrigin(int x, int y) {
    originX_ = x;
    originY_ = y;
  }
  void end();

  // A rectangle filled with `color`, or with `texture` tinted by it (null for a plain colour).
  void rect(const ScreenRect& r, const Color& color, const Texture* texture = nullptr);
  // A quad with corners p[0..3] (clockwise on screen from top left) and texture corners uv[0..3].
  void quad(const Vec2 p[4], const Vec2 uv[4], const Color& color, const Texture* texture);
  // A rectangle with rounded corners of `radius` pixels.
  void roundedRect(const ScreenRect& r, float radius, const Color& color);
  // The white texture plain colours are drawn with, and a white disc with a soft edge.
  const Texture& white() const { return *white_; }
  const Texture& disc() const { return *disc_; }

 private:
  struct Vertex {
    float x, y, u, v, r, g, b, a;
  };
  void closeRun();
  void use(const Texture* texture, bool& bottomUp);

  GlTextures& textures_;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0;
  GLint screenLoc_ = -1;
  // One begin..end's vertices go to the buffer in one upload at end(): a refill between draws
  // would make the driver wait for the draws still reading the buffer. Each run is a stretch of
  // vertices with one texture.
  struct Run {
    const Texture* texture;
    std::size_t first, count;
  };
  std::vector<Vertex> vertices_;
  std::vector<Run> runs_;
  std::size_t runStart_ = 0;
  const Texture* current_ = nullptr;
  bool currentBottomUp_ = false;
  std::unique_ptr<Texture> white_, disc_;
  int originX_ = 0, originY_ = 0;  // GL pixels, from the lower left
};

}  // namespace wr
