#include "platform/render/screen_stretch.h"

#include <string>

#include "platform/render/gl_util.h"

namespace wr {

namespace {

// Two triangles over the viewport, its texture coordinates running 0..1 across it: the software
// renderer fills a rectangle of two triangles faster than one larger triangle clipped to the view.
const char* kStretchVertex = R"(#version 300 es
out vec2 vUv;
void main() {
  int i = gl_VertexID;
  vec2 p = vec2(float(i == 1 || i == 2 || i == 4), float(i == 2 || i == 4 || i == 5));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A plain read and nothing else: the software renderer draws such a program on a fast path of its
// own (an opaque alpha added to it cost the frame 7 ms of its threads at 1280x720). The pictures it
// stretches are opaque already: the edge filter writes alpha 1, and the scene's clear and its
// blending keep it at 1.
const char* kStretchFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uPicture;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(uPicture, vUv); }
)";

}  // namespace

ScreenStretch::ScreenStretch() {
  std::string error;
  program_ = gl::buildProgram(kStretchVertex, kStretchFragment, error);
  if (!program_) return;
  picture_ = glGetUniformLocation(program_, "uPicture");
  glGenVertexArrays(1, &vao_);
}

ScreenStretch::~ScreenStretch() {
  if (program_) glDeleteProgram(program_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void ScreenStretch::draw(GLuint texture, int x, int y, int width, int height) const {
  glViewport(x, y, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(program_);
  glUniform1i(picture_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace wr
