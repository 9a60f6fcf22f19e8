#include "platform/render/edge_filter.h"

#include <string>

#include "platform/render/gl_util.h"

namespace wr {

namespace {

// Two triangles over the viewport, as the screen stretch draws them.
const char* kFullScreenVertex = R"(#version 300 es
void main() {
  int i = gl_VertexID;
  vec2 p = vec2(float(i == 1 || i == 2 || i == 4), float(i == 2 || i == 4 || i == 5));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Run at the scene's own size, one texel a pixel: reads without filtering (the cheapest kind for
// the software renderer) of the pixel and its four neighbours. Where their brightness steps, the
// pixel is blended towards the neighbour across the edge, the more the further it stands from
// their average: a stair step's corner pixels move most, a straight run of an edge barely.
const char* kEdgeFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uScene;
uniform ivec2 uLast;  // the scene's last texel, x and y
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec3 c = texelFetch(uScene, p, 0).rgb;
  vec3 n = texelFetch(uScene, ivec2(p.x, min(p.y + 1, uLast.y)), 0).rgb;
  vec3 s = texelFetch(uScene, ivec2(p.x, max(p.y - 1, 0)), 0).rgb;
  vec3 e = texelFetch(uScene, ivec2(min(p.x + 1, uLast.x), p.y), 0).rgb;
  vec3 w = texelFetch(uScene, ivec2(max(p.x - 1, 0), p.y), 0).rgb;
  float lc = luma(c), ln = luma(n), ls = luma(s), le = luma(e), lw = luma(w);
  float lo = min(lc, min(min(ln, ls), min(le, lw)));
  float hi = max(lc, max(max(ln, ls), max(le, lw)));
  float range = hi - lo;
  // Too little contrast to be a visible step: the weight comes out as 0.
  float visible = step(max(0.04, hi * 0.125), range);
  float away = clamp(abs(0.25 * (ln + ls + le + lw) - lc) / max(range, 1e-4), 0.0, 1.0);
  float weight = visible * 0.75 * away * away * (3.0 - 2.0 * away);
  // The edge runs where the brightness bends least; the neighbour across it with the bigger step.
  bool horizontal = abs(ln + ls - 2.0 * lc) >= abs(le + lw - 2.0 * lc);
  vec3 across = horizontal ? (abs(ln - lc) >= abs(ls - lc) ? n : s) : (abs(le - lc) >= abs(lw - lc) ? e : w);
  fragColor = vec4(mix(c, across, 0.5 * weight), 1.0);
}
)";

}  // namespace

EdgeFilter::EdgeFilter() {
  std::string error;
  program_ = gl::buildProgram(kFullScreenVertex, kEdgeFragment, error);
  if (!program_) return;
  last_ = glGetUniformLocation(program_, "uLast");
  scene_ = glGetUniformLocation(program_, "uScene");
  glGenVertexArrays(1, &vao_);
}

EdgeFilter::~EdgeFilter() {
  if (program_) glDeleteProgram(program_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void EdgeFilter::draw(GLuint sceneTexture, int sceneWidth, int sceneHeight) const {
  glViewport(0, 0, sceneWidth, sceneHeight);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(program_);
  glUniform1i(scene_, 0);
  glUniform2i(last_, sceneWidth - 1, sceneHeight - 1);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneTexture);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace wr
