#include "platform/render/edge_filter.h"

#include <string>

#include "platform/render/gl_util.h"

namespace wr {

namespace {

const char* kFullScreenVertex = R"(#version 300 es
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The four diagonal reads sit half a scene texel out, so linear filtering averages a 2x2 block
// into each: the neighbourhood of the pixel for the price of four reads.
const char* kEdgeFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;  // one scene texel in texture coordinates
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec3 centre = texture(uScene, vUv).rgb;
  float lNW = luma(texture(uScene, vUv + vec2(-0.5, -0.5) * uTexel).rgb);
  float lNE = luma(texture(uScene, vUv + vec2(0.5, -0.5) * uTexel).rgb);
  float lSW = luma(texture(uScene, vUv + vec2(-0.5, 0.5) * uTexel).rgb);
  float lSE = luma(texture(uScene, vUv + vec2(0.5, 0.5) * uTexel).rgb);
  float lM = luma(centre);
  float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
  float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
  // Too little contrast to be a visible step: left as it is.
  if (lMax - lMin < max(0.04, lMax * 0.125)) {
    fragColor = vec4(centre, 1.0);
    return;
  }
  // Across the edge the brightness changes most; blend along it, further the flatter it is.
  vec2 dir = vec2((lSW + lSE) - (lNW + lNE), (lNW + lSW) - (lNE + lSE));
  float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -4.0, 4.0) * uTexel;
  vec3 inner = 0.5 * (texture(uScene, vUv - dir / 6.0).rgb + texture(uScene, vUv + dir / 6.0).rgb);
  vec3 outer = 0.5 * inner + 0.25 * (texture(uScene, vUv - dir * 0.5).rgb + texture(uScene, vUv + dir * 0.5).rgb);
  // The wider blend crossed into another edge where it leaves the neighbourhood's range.
  float lOuter = luma(outer);
  fragColor = vec4(lOuter < lMin || lOuter > lMax ? inner : outer, 1.0);
}
)";

}  // namespace

EdgeFilter::EdgeFilter() {
  std::string error;
  program_ = gl::buildProgram(kFullScreenVertex, kEdgeFragment, error);
  if (!program_) return;
  texel_ = glGetUniformLocation(program_, "uTexel");
  scene_ = glGetUniformLocation(program_, "uScene");
  glGenVertexArrays(1, &vao_);
}

EdgeFilter::~EdgeFilter() {
  if (program_) glDeleteProgram(program_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void EdgeFilter::draw(GLuint sceneTexture, int sceneWidth, int sceneHeight, int width, int height) const {
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(program_);
  glUniform1i(scene_, 0);
  glUniform2f(texel_, 1.0f / static_cast<float>(sceneWidth), 1.0f / static_cast<float>(sceneHeight));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneTexture);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace wr
