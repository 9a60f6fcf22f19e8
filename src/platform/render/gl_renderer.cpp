#include "platform/render/gl_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/camera.h"
#include "platform/render/gl_textures.h"
#include "platform/render/gl_util.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/painter_2d.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/ui_painter.h"
#include "platform/scene.h"
#include "platform/transform.h"

namespace wr {

QualityProfile qualityProfile(int level) {
  switch (std::clamp(level, 0, 2)) {
    case 0: return {0.6f, 0, false, 10, 0};
    case 1: return {0.8f, 0, true, 16, 1024};
    default: return {1.0f, 4, true, 24, 2048};
  }
}

namespace {

const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMat * aNormal;
  vUv = aUv;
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
uniform vec4 uColor;
uniform sampler2D uTex;
uniform int uUseTex;
uniform vec3 uSunDir;     // the way the sunlight travels
uniform vec3 uSunColor;   // colour times intensity
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec3 uPointPos[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
uniform int uShadowTaps;  // 0 none, 1: one tap, which linear filtering makes a 2x2 comparison
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

float sunVisible() {
  if (uShadowTaps == 0) return 1.0;
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  return texture(uShadowMap, vec3(p.xy, p.z - 0.002));
}

void main() {
  vec4 base = uColor;
  if (uUseTex != 0) base *= texture(uTex, vUv);
  vec3 n = normalize(vNormal);
  vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0) * sunVisible();
  for (int i = 0; i < 4; ++i) {
    if (i >= uPointCount) break;
    vec3 d = uPointPos[i] - vWorld;
    float dist = length(d);
    float fall = clamp(1.0 - dist / uPointRange[i], 0.0, 1.0);
    light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * fall * fall;
  }
  fragColor = vec4(base.rgb * light, base.a);
}
)";

const char* kUnlitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
uniform mat4 uMvp;
out vec2 vUv;
void main() { vUv = aUv; gl_Position = uMvp * vec4(aPos, 1.0); }
)";

const char* kUnlitFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform int uUseTex;
out vec4 fragColor;
void main() { fragColor = uUseTex != 0 ? uColor * texture(uTex, vUv) : uColor; }
)";

const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
};

struct Item {
  const MeshRenderer* renderer;
  Mat4 model;
  Vec3 centre;
  float radius;
  float viewDepth;
};

struct Frustum {
  std::array<Vec4, 6> planes;
  explicit Frustum(const Mat4& m) {
    for (int i = 0; i < 3; ++i) {
      const Vec4 row(m[0][i], m[1][i], m[2][i], m[3][i]);
      const Vec4 w(m[0][3], m[1][3], m[2][3], m[3][3]);
      planes[i * 2] = w + row;
      planes[i * 2 + 1] = w - row;
    }
    for (Vec4& p : planes) p /= std::max(glm::length(Vec3(p)), 1e-6f);
  }
  bool sees(const Vec3& c, float r) const {
    for (const Vec4& p : planes)
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

struct Lights {
  Vec3 sunDir{0.3f, -0.8f, 0.5f};
  Vec3 sunColor{0.9f, 0.9f, 0.85f};
  Vec3 ambient{0.35f, 0.35f, 0.4f};
  bool hasSun = false;
  int points = 0;
  std::array<Vec3, 4> pointPos{}, pointColor{};
  std::array<float, 4> pointRange{};
};

}  // namespace

// The overlay pass's drawings wait for present(), where the ones of higher depth go first so
// that lower depths end up on top.
class GlOverlay final : public Overlay {
 public:
  struct Draw {
    int depth;
    ScreenRect rect;
    const Texture* texture;
    Color color;
  };
  void drawTexture(const ScreenRect& rect, const Texture* texture, const Material* material) override {
    const Texture* t = texture ? texture : (material ? material->texture : nullptr);
    Color c = material ? material->color : Color{};
    if (!t && !material) return;
    draws.push_back({depth(), rect, t, c});
  }
  std::vector<Draw> draws;
};

struct GlRenderer::Impl {
  Engine& engine;
  GlTextures textures;
  Painter2D painter{textures};
  UiPainter ui{painter, engine};
  GlOverlay overlay;
  Stats stats;
  bool ok = false;

  GLuint lit = 0, unlit = 0, depthOnly = 0;
  struct {
    GLint model, viewProj, normalMat, lightViewProj, color, tex, useTex, sunDir, sunColor, ambient, pointCount, pointPos,
        pointColor, pointRange, shadowTaps, shadowMap;
  } litLoc{};
  struct {
    GLint mvp, color, tex, useTex;
  } unlitLoc{}, depthLoc{};
  std::map<int, GpuMesh> meshes;

  int screenW = 1280, screenH = 720;
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  // Multisampled colour is resolved here first: the window's framebuffer may have another
  // format (no alpha), and a resolving copy needs the same one.
  GLuint resolveFbo = 0, resolveColor = 0;
  int sceneW = 0, sceneH = 0, sceneSamples = -1;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  Mat4 lightViewProj{1};

  std::vector<Item> items, transparent;

  explicit Impl(Engine& e) : engine(e) {
    std::string error;
    lit = gl::buildProgram(kLitVertex, kLitFragment, error);
    if (lit) unlit = gl::buildProgram(kUnlitVertex, kUnlitFragment, error);
    if (unlit) depthOnly = gl::buildProgram(kUnlitVertex, kDepthFragment, error);
    if (!depthOnly || !painter.ok()) {
      engine.log().error("Renderer", "shaders did not build: " + error);
      return;
    }
    auto L = [this](const char* n) { return glGetUniformLocation(lit, n); };
    litLoc = {L("uModel"), L("uViewProj"), L("uNormalMat"), L("uLightViewProj"), L("uColor"), L("uTex"), L("uUseTex"),
              L("uSunDir"), L("uSunColor"), L("uAmbient"), L("uPointCount"), L("uPointPos"), L("uPointColor"),
              L("uPointRange"), L("uShadowTaps"), L("uShadowMap")};
    unlitLoc = {glGetUniformLocation(unlit, "uMvp"), glGetUniformLocation(unlit, "uColor"),
                glGetUniformLocation(unlit, "uTex"), glGetUniformLocation(unlit, "uUseTex")};
    depthLoc.mvp = glGetUniformLocation(depthOnly, "uMvp");
    glUseProgram(lit);
    glUniform1i(litLoc.tex, 0);
    glUniform1i(litLoc.shadowMap, 1);
    glUseProgram(unlit);
    glUniform1i(unlitLoc.tex, 0);
    ensureShadowMap(1);
    ok = true;
  }

  ~Impl() {
    for (auto& [k, m] : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    releaseScene();
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    for (GLuint p : {lit, unlit, depthOnly})
      if (p) glDeleteProgram(p);
  }

  const GpuMesh& mesh(PrimitiveMesh kind, int segments) {
    const int key = static_cast<int>(kind) * 1000 + segments;
    auto it = meshes.find(key);
    if (it != meshes.end()) return it->second;
    const MeshData data = buildPrimitive(kind, segments);
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    m.count = static_cast<GLsizei>(data.indices.size());
    return meshes.emplace(key, m).first->second;
  }

  void releaseScene() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
    if (resolveColor) glDeleteRenderbuffers(1, &resolveColor);
    sceneFbo = sceneColor = sceneDepth = resolveFbo = resolveColor = 0;
  }

  void ensureSceneTarget(int w, int h, int samples) {
    if (sceneFbo && w == sceneW && h == sceneH && samples == sceneSamples) return;
    releaseScene();
    sceneW = w;
    sceneH = h;
    sceneSamples = samples;
    glGenRenderbuffers(1, &sceneColor);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    if (samples > 0) {
      glGenRenderbuffers(1, &resolveColor);
      glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
      glGenFramebuffers(1, &resolveFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
    }
  }

  void ensureShadowMap(int size) {
    if (shadowTex && size == shadowSize) return;
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    shadowSize = size;
    glGenTextures(1, &shadowTex);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  static Lights gatherLights(Scene& scene) {
    Lights l;
    bool ambientSet = false;
    for (Light* light : scene.findComponents<Light>()) {
      if (!light->isEnabled()) continue;
      const Vec3 c = Vec3(light->color.r, light->color.g, light->color.b) * std::max(light->intensity, 0.0f);
      if (light->type == LightType::Directional) {
        if (l.hasSun) continue;
        l.hasSun = true;
        l.sunDir = glm::normalize(light->transform().forward());
        l.sunColor = c;
        l.ambient = Vec3(light->ambient.r, light->ambient.g, light->ambient.b);
        ambientSet = true;
      } else if (l.points < 4) {
        l.pointPos[l.points] = light->transform().position();
        l.pointColor[l.points] = c;
        l.pointRange[l.points] = std::max(light->range, 0.01f);
        ++l.points;
      }
    }
    // A scene without a sun gets a soft default one, so shapes stay readable.
    if (!ambientSet) l.sunDir = glm::normalize(l.sunDir);
    return l;
  }

  void gatherItems(Scene& scene) {
    items.clear();
    for (MeshRenderer* r : scene.findComponents<MeshRenderer>()) {
      if (!r->isEnabled()) continue;
      Item it;
      it.renderer = r;
      it.model = r->transform().localToWorldMatrix() * glm::translate(Mat4(1), r->offset) * glm::scale(Mat4(1), r->size);
      it.centre = Vec3(it.model[3]);
      it.radius = 0.5f * std::sqrt(glm::dot(Vec3(it.model[0]), Vec3(it.model[0])) +
                                   glm::dot(Vec3(it.model[1]), Vec3(it.model[1])) +
                                   glm::dot(Vec3(it.model[2]), Vec3(it.model[2])));
      it.viewDepth = 0;
      items.push_back(it);
    }
  }

  // The sun's shadow map around the point the main camera looks at.
  void renderShadowMap(const Camera& cam, const Lights& lights, const QualityProfile& q) {
    const int size = q.shadowMapSize;
    ensureShadowMap(size);
    const Transform& t = cam.transform();
    const float reach = std::min(cam.farClip, 60.0f);
    const Vec3 centre = t.position() + t.forward() * (reach * 0.4f);
    const float radius = reach * 0.6f;
    const Vec3 up = std::abs(lights.sunDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 view = glm::lookAt(centre - lights.sunDir * 150.0f, centre, up);
    lightViewProj = glm::ortho(-radius, radius, -radius, radius, 1.0f, 400.0f) * view;
    const Frustum frustum(lightViewProj);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Back faces into the map keep lit faces from shadowing themselves.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CCW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(depthOnly);
    for (const Item& it : items) {
      if (!it.renderer->castShadows || it.renderer->mesh == PrimitiveMesh::Plane || it.renderer->material().color.a < 0.99f)
        continue;
      if (!frustum.sees(it.centre, it.radius)) continue;
      const GpuMesh& m = mesh(it.renderer->mesh, q.segments);
      const Mat4 mvp = lightViewProj * it.model;
      glUniformMatrix4fv(depthLoc.mvp, 1, GL_FALSE, &mvp[0][0]);
      glBindVertexArray(m.vao);
      glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_SHORT, nullptr);
      ++stats.shadows;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
  }

  void drawItem(const Item& it, const Mat4& viewProj, bool unlitCamera, const Lights& lights, const QualityProfile& q,
                bool shadowsOn) {
    const Material& mat = it.renderer->material();
    const GpuMesh& m = mesh(it.renderer->mesh, q.segments);
    const bool useTex = mat.texture != nullptr;
    if (useTex) {
      glActiveTexture(GL_TEXTURE0);
      textures.bind(*mat.texture);
    }
    if (unlitCamera || mat.unlit) {
      glUseProgram(unlit);
      const Mat4 mvp = viewProj * it.model;
      glUniformMatrix4fv(unlitLoc.mvp, 1, GL_FALSE, &mvp[0][0]);
      glUniform4f(unlitLoc.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
      glUniform1i(unlitLoc.useTex, useTex ? 1 : 0);
    } else {
      glUseProgram(lit);
      const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(it.model)));
      glUniformMatrix4fv(litLoc.model, 1, GL_FALSE, &it.model[0][0]);
      glUniformMatrix4fv(litLoc.viewProj, 1, GL_FALSE, &viewProj[0][0]);
      glUniformMatrix3fv(litLoc.normalMat, 1, GL_FALSE, &normalMat[0][0]);
      glUniform4f(litLoc.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
      glUniform1i(litLoc.useTex, useTex ? 1 : 0);
      (void)lights;
      (void)shadowsOn;
    }
    glBindVertexArray(m.vao);
    glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_SHORT, nullptr);
    ++stats.drawn;
  }

  void setLightUniforms(const Lights& lights, bool shadowsOn, const QualityProfile& q) {
    glUseProgram(lit);
    glUniform3fv(litLoc.sunDir, 1, &lights.sunDir.x);
    glUniform3fv(litLoc.sunColor, 1, &lights.sunColor.x);
    glUniform3fv(litLoc.ambient, 1, &lights.ambient.x);
    glUniform1i(litLoc.pointCount, lights.points);
    glUniform3fv(litLoc.pointPos, 4, &lights.pointPos[0].x);
    glUniform3fv(litLoc.pointColor, 4, &lights.pointColor[0].x);
    glUniform1fv(litLoc.pointRange, 4, lights.pointRange.data());
    glUniformMatrix4fv(litLoc.lightViewProj, 1, GL_FALSE, &lightViewProj[0][0]);
    glUniform1i(litLoc.shadowTaps, shadowsOn ? 1 : 0);
  }

  void renderCamera(const Camera& cam, int targetW, int targetH, const Lights& lights, const QualityProfile& q,
                    bool shadowsOn) {
    int x, y, w, h;
    cam.pixelViewport(targetW, targetH, x, y, w, h);
    if (w <= 0 || h <= 0) return;
    ++stats.cameras;
    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    const Color& bg = cam.backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const Mat4 view = cam.viewMatrix();
    const Mat4 viewProj = cam.projectionMatrix(static_cast<float>(w) / h) * view;
    const Frustum frustum(viewProj);
    const bool unlitCamera = cam.replacementUnlit;
    if (!unlitCamera) setLightUniforms(lights, shadowsOn, q);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // The view flips the game's +Z-forward world into GL's, which mirrors the winding.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    transparent.clear();
    for (Item& it : items) {
      if (!frustum.sees(it.centre, it.radius)) {
        ++stats.culled;
        continue;
      }
      if (it.renderer->material().color.a < 0.99f) {
        it.viewDepth = (view * Vec4(it.centre, 1)).z;
        transparent.push_back(it);
        continue;
      }
      drawItem(it, viewProj, unlitCamera, lights, q, shadowsOn);
    }
    if (!transparent.empty()) {
      // Farthest first (view space looks down -Z).
      std::sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) { return a.viewDepth < b.viewDepth; });
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      for (const Item& it : transparent) drawItem(it, viewProj, unlitCamera, lights, q, shadowsOn);
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
  }

  void render(Scene& scene) {
    stats = Stats();
    const QualityProfile q = qualityProfile(engine.qualityLevel());
    const int sw = std::max(1, static_cast<int>(std::lround(screenW * q.renderScale)));
    const int sh = std::max(1, static_cast<int>(std::lround(screenH * q.renderScale)));
    const int samples = q.samples;
    ensureSceneTarget(sw, sh, samples);
    stats.sceneWidth = sw;
    stats.sceneHeight = sh;
    stats.samples = samples;

    gatherItems(scene);
    const Lights lights = gatherLights(scene);
    std::vector<Camera*> cameras;
    for (Camera* c : scene.findComponents<Camera>())
      if (c->isEnabled()) cameras.push_back(c);
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

    // The shadow map follows the camera drawn last onto the screen: the one the player looks through.
    const Camera* main = nullptr;
    for (Camera* c : cameras)
      if (!c->targetTexture) main = c;
    const bool shadowsOn = q.shadows && main && lights.hasSun && lights.sunColor != Vec3(0);
    if (shadowsOn) renderShadowMap(*main, lights, q);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glActiveTexture(GL_TEXTURE0);

    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glViewport(0, 0, sw, sh);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.08f, 0.08f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    for (Camera* c : cameras) {
      if (c->targetTexture) {
        RenderTexture& rt = *c->targetTexture;
        glBindFramebuffer(GL_FRAMEBUFFER, textures.framebuffer(rt));
        renderCamera(*c, rt.width(), rt.height(), lights, q, false);
      } else {
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        renderCamera(*c, sw, sh, lights, q, shadowsOn);
      }
    }

    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
    if (resolveFbo) {
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, screenW, screenH, GL_COLOR_BUFFER_BIT,
                      (sw == screenW && sh == screenH) ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    painter.begin(screenW, screenH);
    ui.draw(scene, screenW, screenH);
    painter.end();
    stats.glyphs = ui.glyphsDrawn();

    overlay.setScreenSize(screenW, screenH);
    overlay.draws.clear();
  }

  void present() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!overlay.draws.empty()) {
      std::stable_sort(overlay.draws.begin(), overlay.draws.end(),
                       [](const GlOverlay::Draw& a, const GlOverlay::Draw& b) { return a.depth > b.depth; });
      painter.begin(screenW, screenH);
      for (const auto& d : overlay.draws) painter.rect(d.rect, d.color, d.texture);
      painter.end();
      overlay.draws.clear();
    }
    textures.endFrame();
  }
};

GlRenderer::GlRenderer(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
GlRenderer::~GlRenderer() = default;
bool GlRenderer::ok() const { return impl_->ok; }

void GlRenderer::setScreenSize(int width, int height) {
  impl_->screenW = std::max(width, 1);
  impl_->screenH = std::max(height, 1);
  impl_->overlay.setScreenSize(impl_->screenW, impl_->screenH);
}

void GlRenderer::render(Scene& scene) {
  if (impl_->ok) impl_->render(scene);
}
Overlay& GlRenderer::overlay() { return impl_->overlay; }
void GlRenderer::present() {
  if (impl_->ok) impl_->present();
}

std::vector<std::uint8_t> GlRenderer::readScreen(int& width, int& height) const {
  width = impl_->screenW;
  height = impl_->screenH;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  std::vector<std::uint8_t> out(rows.size());
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) std::copy_n(rows.data() + (height - 1 - y) * stride, stride, out.data() + y * stride);
  return out;
}

bool GlRenderer::readBack(RenderTexture& texture) { return impl_->textures.readBack(texture); }
const GlRenderer::Stats& GlRenderer::stats() const { return impl_->stats; }

}  // namespace wr
