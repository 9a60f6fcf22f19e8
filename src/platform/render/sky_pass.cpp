#include "platform/render/sky_pass.h"

#include <string>

#include "platform/render/gl_util.h"

namespace wr {

namespace {

// One triangle over the whole viewport at the far plane (z = w).
const char* kSkyVertex = R"(#version 300 es
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uSunDir;    // the way the sunlight travels
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCameraPos);
  // Most of the change is near the horizon, as in a real sky.
  float up = clamp(dir.y, 0.0, 1.0);
  vec3 sky = mix(uHorizon, uZenith, sqrt(up));
  // Below the horizon (where no ground is drawn) the haze darkens a little.
  sky *= 1.0 - 0.15 * clamp(-dir.y * 4.0, 0.0, 1.0);
  float toSun = max(dot(dir, -uSunDir), 0.0);
  sky += uSunColor * (0.25 * pow(toSun, 12.0) + 0.6 * pow(toSun, 300.0));
  fragColor = vec4(min(sky, vec3(1.0)), 1.0);
}
)";

}  // namespace

SkyColors SkyColors::fromBackground(Vec3 background) {
  const Vec3 bg = glm::clamp(background, Vec3(0), Vec3(1));
  return {bg * Vec3(0.62f, 0.76f, 0.97f), glm::mix(bg, Vec3(0.9f, 0.93f, 0.96f), 0.55f)};
}

SkyPass::SkyPass() {
  std::string error;
  program_ = gl::buildProgram(kSkyVertex, kSkyFragment, error);
  if (!program_) return;
  invViewProj_ = glGetUniformLocation(program_, "uInvViewProj");
  cameraPos_ = glGetUniformLocation(program_, "uCameraPos");
  zenith_ = glGetUniformLocation(program_, "uZenith");
  horizon_ = glGetUniformLocation(program_, "uHorizon");
  sunDir_ = glGetUniformLocation(program_, "uSunDir");
  sunColor_ = glGetUniformLocation(program_, "uSunColor");
  glGenVertexArrays(1, &vao_);
}

SkyPass::~SkyPass() {
  if (program_) glDeleteProgram(program_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void SkyPass::draw(const Mat4& viewProj, Vec3 cameraPos, const SkyColors& colors, Vec3 sunDir, Vec3 sunColor) const {
  const Mat4 inv = glm::inverse(viewProj);
  glUseProgram(program_);
  glUniformMatrix4fv(invViewProj_, 1, GL_FALSE, &inv[0][0]);
  glUniform3fv(cameraPos_, 1, &cameraPos.x);
  glUniform3fv(zenith_, 1, &colors.zenith.x);
  glUniform3fv(horizon_, 1, &colors.horizon.x);
  glUniform3fv(sunDir_, 1, &sunDir.x);
  glUniform3fv(sunColor_, 1, &sunColor.x);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

}  // namespace wr
