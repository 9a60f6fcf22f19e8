#include "platform/render/scene_programs.h"

#include <utility>

#include "platform/render/gl_util.h"
#include "platform/render/scene_lighting.h"

namespace wr {

namespace {

const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;   // per object: 3..6
layout(location = 7) in mat3 iNormal;  // 7..9
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 aColor;  // a model's vertex colour; white for the primitives
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
out vec4 vColor;
void main() {
  vec4 w = iModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = iNormal * aNormal;
  vUv = aUv;
  vColor = iColor * aColor;
  vShadow = uLightViewProj * w;
  gl_Position = uViewProj * w;
}
)";

const char* kLitFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uUseTex;
uniform vec3 uSunDir;     // the way the sunlight travels
uniform vec3 uSunColor;   // colour times intensity
uniform vec3 uSkyAmbient;     // light from above, for normals facing up
uniform vec3 uGroundAmbient;  // light bounced off the ground, for normals facing down
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;  // distance where it starts, 1 / the distance over which it thickens fully (0: none)
uniform int uPointCount;
uniform vec3 uPointPos[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
uniform int uShadowTaps;  // 0 none, 1 one tap (a 2x2 comparison where the map is linearly filtered)
uniform sampler2DShadow uShadowMap;        // the casters that keep still
uniform sampler2DShadow uMovingShadowMap;  // the ones that moved lately, same projection
uniform int uMovingShadow;
out vec4 fragColor;

vec3 withFog(vec3 c) {
  if (uFog.y == 0.0) return c;
  float f = clamp((length(vWorld - uCameraPos) - uFog.x) * uFog.y, 0.0, 1.0);
  return mix(c, uFogColor, f * f * (3.0 - 2.0 * f));
}

float sunVisible() {
  if (uShadowTaps == 0) return 1.0;
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  vec3 at = vec3(p.xy, p.z - 0.002);
  float lit = texture(uShadowMap, at);
  if (uMovingShadow != 0) lit = min(lit, texture(uMovingShadowMap, at));
  return lit;
}

void main() {
  vec4 base = vColor;
  if (uUseTex != 0) base *= texture(uTex, vUv);
  vec3 n = normalize(vNormal);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  vec3 light = ambient + uSunColor * max(dot(n, -uSunDir), 0.0) * sunVisible();
  for (int i = 0; i < 4; ++i) {
    if (i >= uPointCount) break;
    vec3 d = uPointPos[i] - vWorld;
    float dist = length(d);
    float fall = clamp(1.0 - dist / uPointRange[i], 0.0, 1.0);
    light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * fall * fall;
  }
  fragColor = vec4(withFog(base.rgb * light), base.a);
}
)";

const char* kUnlitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vec4 w = iModel * vec4(aPos, 1.0);
  vUv = aUv;
  vColor = iColor * aColor;
  vWorld = w.xyz;
  gl_Position = uViewProj * w;
}
)";

const char* kUnlitFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uTex;
uniform int uUseTex;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
vec3 withFog(vec3 c) {
  if (uFog.y == 0.0) return c;
  float f = clamp((length(vWorld - uCameraPos) - uFog.x) * uFog.y, 0.0, 1.0);
  return mix(c, uFogColor, f * f * (3.0 - 2.0 * f));
}
void main() {
  vec4 c = uUseTex != 0 ? vColor * texture(uTex, vUv) : vColor;
  fragColor = vec4(withFog(c.rgb), c.a);
}
)";

const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

}  // namespace

ScenePrograms::ScenePrograms() {
  lit_ = gl::buildProgram(kLitVertex, kLitFragment, error_);
  if (lit_) unlit_ = gl::buildProgram(kUnlitVertex, kUnlitFragment, error_);
  if (unlit_) depthOnly_ = gl::buildProgram(kUnlitVertex, kDepthFragment, error_);
  if (!depthOnly_) return;
  auto L = [this](const char* n) { return glGetUniformLocation(lit_, n); };
  litLoc_ = {L("uViewProj"), L("uLightViewProj"), L("uTex"), L("uUseTex"), L("uSunDir"), L("uSunColor"),
             L("uSkyAmbient"), L("uGroundAmbient"), L("uPointCount"), L("uPointPos"), L("uPointColor"),
             L("uPointRange"), L("uShadowTaps"), L("uShadowMap"), L("uMovingShadowMap"), L("uMovingShadow"),
             {L("uCameraPos"), L("uFogColor"), L("uFog")}};
  auto U = [this](const char* n) { return glGetUniformLocation(unlit_, n); };
  unlitLoc_ = {U("uViewProj"), U("uTex"), U("uUseTex"), {U("uCameraPos"), U("uFogColor"), U("uFog")}};
  depthLoc_.viewProj = glGetUniformLocation(depthOnly_, "uViewProj");
  glUseProgram(lit_);
  glUniform1i(litLoc_.tex, 0);
  glUniform1i(litLoc_.shadowMap, kStillShadowUnit);
  glUniform1i(litLoc_.movingShadowMap, kMovingShadowUnit);
  glUseProgram(unlit_);
  glUniform1i(unlitLoc_.tex, 0);
}

ScenePrograms::~ScenePrograms() {
  for (GLuint p : {lit_, unlit_, depthOnly_})
    if (p) glDeleteProgram(p);
}

void ScenePrograms::useLit(const Mat4& viewProj) const {
  glUseProgram(lit_);
  glUniformMatrix4fv(litLoc_.viewProj, 1, GL_FALSE, &viewProj[0][0]);
}

void ScenePrograms::useUnlit(const Mat4& viewProj) const {
  glUseProgram(unlit_);
  glUniformMatrix4fv(unlitLoc_.viewProj, 1, GL_FALSE, &viewProj[0][0]);
}

void ScenePrograms::useDepthOnly(const Mat4& lightViewProj) const {
  glUseProgram(depthOnly_);
  glUniformMatrix4fv(depthLoc_.viewProj, 1, GL_FALSE, &lightViewProj[0][0]);
}

void ScenePrograms::setLighting(const SceneLighting& lights, const Mat4& lightViewProj, bool shadowsOn,
                                bool movingShadow) const {
  glUseProgram(lit_);
  glUniform3fv(litLoc_.sunDir, 1, &lights.sunDir.x);
  glUniform3fv(litLoc_.sunColor, 1, &lights.sunColor.x);
  // The sky's share of the ambient light is bluer and brighter than the ground's warm bounce;
  // between the two a face's colour shows which way it faces even in the shade.
  const Vec3 skyAmbient = lights.ambient * Vec3(1.12f, 1.15f, 1.25f);
  const Vec3 groundAmbient = lights.ambient * Vec3(0.72f, 0.66f, 0.58f);
  glUniform3fv(litLoc_.skyAmbient, 1, &skyAmbient.x);
  glUniform3fv(litLoc_.groundAmbient, 1, &groundAmbient.x);
  glUniform1i(litLoc_.pointCount, lights.points);
  glUniform3fv(litLoc_.pointPos, 4, &lights.pointPos[0].x);
  glUniform3fv(litLoc_.pointColor, 4, &lights.pointColor[0].x);
  glUniform1fv(litLoc_.pointRange, 4, lights.pointRange.data());
  glUniformMatrix4fv(litLoc_.lightViewProj, 1, GL_FALSE, &lightViewProj[0][0]);
  glUniform1i(litLoc_.shadowTaps, shadowsOn ? 1 : 0);
  glUniform1i(litLoc_.movingShadow, shadowsOn && movingShadow ? 1 : 0);
}

void ScenePrograms::setFog(const Fog& fog) const {
  const float inverseRange = fog.end > fog.start ? 1.0f / (fog.end - fog.start) : 0.0f;
  for (const auto& [program, loc] : {std::pair{lit_, litLoc_.fog}, std::pair{unlit_, unlitLoc_.fog}}) {
    glUseProgram(program);
    glUniform3fv(loc.cameraPos, 1, &fog.cameraPos.x);
    glUniform3fv(loc.color, 1, &fog.color.x);
    glUniform2f(loc.range, fog.start, inverseRange);
  }
}

}  // namespace wr
