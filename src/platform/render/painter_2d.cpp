#include "platform/render/painter_2d.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/render/gl_textures.h"
#include "platform/render/gl_util.h"
#include "platform/render/texture.h"

namespace wr {

namespace {
// Maps pixels to clip space and flips y: on a 200x100 screen, pixel (50, 25) becomes (-0.5, 0.5).
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";
const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";
constexpr int kDiscSize = 64;
}  // namespace

// `textures` is kept by reference and used in end(), so it must outlive the painter.
Painter2D::Painter2D(GlTextures& textures) : textures_(textures) {
  std::string error;
  program_ = gl::buildProgram(kVertex, kFragment, error);
  // After a failed build white_ and disc_ stay null, so check ok() before calling white() or
  // disc(); begin() and quad() return early by themselves.
  if (!program_) return;
  screenLoc_ = glGetUniformLocation(program_, "uScreen");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  // Locations match the vertex shader and offsets follow Vertex's field order: uv starts at byte 8
  // and colour at byte 16 of a 32-byte stride.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(4 * sizeof(float)));
  glBindVertexArray(0);

  white_ = std::make_unique<Texture>(1, 1);
  std::fill(white_->pixels().begin(), white_->pixels().end(), 255);
  disc_ = std::make_unique<Texture>(kDiscSize, kDiscSize);
  auto& px = disc_->pixels();
  for (int y = 0; y < kDiscSize; ++y)
    for (int x = 0; x < kDiscSize; ++x) {
      const float dx = x + 0.5f - kDiscSize / 2.0f, dy = y + 0.5f - kDiscSize / 2.0f;
      const float edge = kDiscSize / 2.0f - std::sqrt(dx * dx + dy * dy);
      const std::size_t i = (static_cast<std::size_t>(y) * kDiscSize + x) * 4;
      // White even outside the disc, so filtering at the rim blends alpha only and brings in no
      // dark fringe.
      px[i] = px[i + 1] = px[i + 2] = 255;
      // Alpha falls from 1 to 0 across one texel around the rim: a texel centre 32 from the middle
      // would get 0.5, the corner texel at about 44.5 gets 0.
      px[i + 3] = static_cast<std::uint8_t>(std::clamp(edge + 0.5f, 0.0f, 1.0f) * 255);
    }
}

Painter2D::~Painter2D() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

void Painter2D::begin(int width, int height) {
  if (!program_) return;
  glViewport(originX_, originY_, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glUniform2f(screenLoc_, static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
  glActiveTexture(GL_TEXTURE0);
  current_ = nullptr;
  runs_.clear();
  vertices_.clear();
  runStart_ = 0;
}

void Painter2D::end() {
  // The last run is still open, as runs are otherwise closed only by a change of texture.
  closeRun();
  if (!runs_.empty() && program_) {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    for (const Run& r : runs_) {
      textures_.bind(r.texture ? *r.texture : *white_);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
    }
  }
  runs_.clear();
  vertices_.clear();
  runStart_ = 0;
  glBindVertexArray(0);
}

void Painter2D::closeRun() {
  // The size check keeps out the empty run that the first texture of a batch would otherwise
  // record.
  if (vertices_.size() > runStart_) runs_.push_back({current_, runStart_, vertices_.size() - runStart_});
  runStart_ = vertices_.size();
}

void Painter2D::use(const Texture* texture, bool& bottomUp) {
  // Null becomes white_ before the comparison, so plain colours and quads given white() share a
  // run.
  if (!texture) texture = white_.get();
  if (texture != current_) {
    closeRun();
    current_ = texture;
    // GL renders with the bottom row first, while other textures hold the top row first. The cast
    // runs only on a change of texture and its result is kept for the rest of the run.
    currentBottomUp_ = dynamic_cast<const RenderTexture*>(texture) != nullptr;
  }
  bottomUp = currentBottomUp_;
}

void Painter2D::quad(const Vec2 p[4], const Vec2 uv[4], const Color& color, const Texture* texture) {
  // Invisible quads leave before use(), so they do not split a run.
  if (!program_ || color.a <= 0) return;
  bool bottomUp = false;
  use(texture, bottomUp);
  auto vert = [&](int i) {
    const float v = bottomUp ? 1 - uv[i].y : uv[i].y;
    vertices_.push_back({p[i].x, p[i].y, uv[i].x, v, color.r, color.g, color.b, color.a});
  };
  for (int i : {0, 1, 2, 0, 2, 3}) vert(i);
}

void Painter2D::rect(const ScreenRect& r, const Color& color, const Texture* texture) {
  const Vec2 p[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  quad(p, uv, color, texture);
}

void Painter2D::roundedRect(const ScreenRect& r, float radius, const Color& color) {
  // At most half the shorter side, so opposite corners cannot overlap: a 100x40 rectangle with
  // radius 30 gets 20.
  radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) / 2);
  if (radius < 1) {
    rect(r, color);
    return;
  }
  // Nine pieces: the corners are quarters of the disc, the rest is plain colour (which the
  // disc's opaque centre also provides, so one texture serves the whole shape).
  const float xs[4] = {r.x, r.x + radius, r.x + r.width - radius, r.x + r.width};
  const float ys[4] = {r.y, r.y + radius, r.y + r.height - radius, r.y + r.height};
  // The middle column and row have 0.5 at both ends, so they sample only the disc's opaque centre.
  const float us[4] = {0, 0.5f, 0.5f, 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Skips pieces without area: with height 40 and radius 20 the middle row runs from y + 20 to
      // y + 20.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      const Vec2 p[4] = {{xs[i], ys[j]}, {xs[i + 1], ys[j]}, {xs[i + 1], ys[j + 1]}, {xs[i], ys[j + 1]}};
      const Vec2 uv[4] = {{us[i], us[j]}, {us[i + 1], us[j]}, {us[i + 1], us[j + 1]}, {us[i], us[j + 1]}};
      quad(p, uv, color, disc_.get());
    }
}

}  // namespace wr
