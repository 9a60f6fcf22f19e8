/*
 * Draws a scene with OpenGL ES 3 in two steps per frame. render() gathers the active objects,
 * brings the sun's shadow maps up to date, draws the cameras into an offscreen framebuffer or
 * their own textures, copies the scene to the window and paints the lower canvases; present() then
 * adds the queued overlay drawings and the upper canvases. Geometry shares one path: item lists
 * are sorted into batches, recorded as runs, and drawn by flushRuns after a single upload. The
 * lists point into `items`, which must not change until the cameras are done, and runs must be
 * flushed before the GL state they rely on changes.
 */
#include "platform/render/gl_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/effects/particle_system.h"
#include "platform/effects/wheel_effects.h"
#include "platform/render/camera.h"
#include "platform/render/effects_painter.h"
#include "platform/render/gl_textures.h"
#include "platform/render/gl_util.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/painter_2d.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/render_scale.h"
#include "platform/render/stable_order.h"
#include "platform/render/ui_painter.h"
#include "platform/scene.h"
#include "platform/transform.h"
#include "platform/ui/canvas.h"

namespace wr {

// The level is clamped, so -1 acts as 0 and 7 as 2. The values are positional and must follow the
// order of QualityProfile's fields.
QualityProfile qualityProfile(int level) {
  switch (std::clamp(level, 0, 2)) {
    case 0: return {0.6f, 0, false, 8, 0, false, 1.0f};
    case 1: return {0.8f, 0, true, 12, 1024, false, 0.75f};
    default: return {1.0f, 4, true, 16, 2048, true, 0.5f};
  }
}

namespace {

// A mat4 attribute takes four locations and a mat3 three, which is why the colour sits at 10.
// These locations must agree with mesh() and pointInstances(). The normal may leave here with any
// length, as the fragment shader normalises it.
const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;   // per object: 3..6
layout(location = 7) in mat3 iNormal;  // 7..9
layout(location = 10) in vec4 iColor;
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
  vColor = iColor;
  vShadow = uLightViewProj * w;
  gl_Position = uViewProj * w;
}
)";

// A point outside the shadow box counts as lit. The depth is pulled 0.002 towards the light before
// comparing, so a surface doesn't shadow itself through rounding, and the darker of the two maps
// wins. Shadow removes the sun's share only; ambient and point lights remain. A point light fades
// with the square of the remaining range: at half its range a quarter is left.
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
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec3 uPointPos[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
uniform int uShadowTaps;  // 0 none, 1 one tap (a 2x2 comparison where the map is linearly filtered)
uniform sampler2DShadow uShadowMap;        // the casters that keep still
uniform sampler2DShadow uMovingShadowMap;  // the ones that moved lately, same projection
uniform int uMovingShadow;
out vec4 fragColor;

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

// Serves both the unlit and the depth-only program. Its attribute locations are those of the lit
// shader, so one vertex array per mesh works with all three.
const char* kUnlitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 10) in vec4 iColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() { vUv = aUv; vColor = iColor; gl_Position = uViewProj * iModel * vec4(aPos, 1.0); }
)";

const char* kUnlitFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uUseTex;
out vec4 fragColor;
void main() { fragColor = uUseTex != 0 ? vColor * texture(uTex, vUv) : vColor; }
)";

// Writes no colour: the shadow framebuffers have only a depth attachment, which rasterisation
// fills by itself.
const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Model matrix (16), normal matrix (9), colour (4).
constexpr int kInstanceFloats = 29;

// `count` is the number of indices, as glDrawElementsInstanced wants it. The GL names are freed in
// ~Impl, so copies of this struct own nothing.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
};

// One mesh renderer's values for this frame, worked out once and used by the shadow maps and every
// camera. `centre` and `radius` form a bounding sphere in world space. `viewDepth` belongs to the
// camera being drawn and is set only for transparent items.
struct Item {
  const MeshRenderer* renderer;
  Mat4 model;
  glm::mat3 normal;
  Vec3 centre;
  float radius;
  float viewDepth;
};

// Six planes facing inwards, taken from a view-projection matrix, for testing spheres in world
// space.
struct Frustum {
  std::array<Vec4, 6> planes;
  explicit Frustum(const Mat4& m) {
    for (int i = 0; i < 3; ++i) {
      // glm indexes by column first, so m[c][i] over c walks row i. A point is inside when -w <= x
      // <= w, which makes w + row and w - row the two planes for that axis.
      const Vec4 row(m[0][i], m[1][i], m[2][i], m[3][i]);
      const Vec4 w(m[0][3], m[1][3], m[2][3], m[3][3]);
      planes[i * 2] = w + row;
      planes[i * 2 + 1] = w - row;
    }
    // Dividing by the normal's length turns the plane equation into a distance in world units, so
    // that sees() can compare it with a radius.
    for (Vec4& p : planes) p /= std::max(glm::length(Vec3(p)), 1e-6f);
  }
  // A sphere is rejected only when it lies wholly behind one plane: at distance -3, radius 2 is
  // out and radius 4 is in. Near a corner a sphere outside may still pass, which costs a draw but
  // never loses a visible object.
  bool sees(const Vec3& c, float r) const {
    for (const Vec4& p : planes)
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

// The initial values are the soft light of a scene without a sun; hasSun then stays false, which
// also turns shadows off. The arrays hold four point lights because the lit shader's uniform
// arrays do.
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
  // The texture is only pointed to, so it has to live until present() has drawn it.
  struct Draw {
    int depth;
    ScreenRect rect;
    const Texture* texture;
    Color color;
    bool isQuad = false;  // `corners` instead of `rect`, untextured
    std::array<Vec2, 4> corners{};
  };
  // An explicit texture wins over the material's, while the colour still comes from the material.
  // A material without a texture gives a plain coloured rectangle; with neither there is nothing
  // to draw.
  void drawTexture(const ScreenRect& rect, const Texture* texture, const Material* material) override {
    const Texture* t = texture ? texture : (material ? material->texture : nullptr);
    Color c = material ? material->color : Color{};
    if (!t && !material) return;
    draws.push_back({depth(), rect, t, c});
  }
  // The corners are copied, so the caller's array may go away before present().
  void drawQuad(const Vec2 (&corners)[4], const Color& color) override {
    draws.push_back({depth(), {}, nullptr, color, true, {corners[0], corners[1], corners[2], corners[3]}});
  }
  std::vector<Draw> draws;
};

// Members are built in the order they are declared: the painter takes `textures`, and the UI
// painter takes the painter and the engine. Keep that order when adding to them.
struct GlRenderer::Impl {
  Engine& engine;
  GlTextures textures;
  Painter2D painter{textures};
  UiPainter ui{painter, engine};
  GlOverlay overlay;
  EffectsPainter effects;
  Scene* sceneOfFrame = nullptr;  // between render() and present() of one frame
  Stats stats;
  bool ok = false;

  GLuint lit = 0, unlit = 0, depthOnly = 0;
  struct {
    GLint viewProj, lightViewProj, tex, useTex, sunDir, sunColor, ambient, pointCount, pointPos,
        pointColor, pointRange, shadowTaps, shadowMap, movingShadowMap, movingShadow;
  } litLoc{};
  struct {
    GLint viewProj, tex, useTex;
  } unlitLoc{}, depthLoc{};
  // One buffer serves all meshes. Their vertex arrays refer to it by name, so it must exist before
  // mesh() is first called.
  GLuint instanceVbo = 0;
  // A pass's per-object values are gathered here and go to the instance buffer in one upload
  // before its draws: refilling the buffer between draws would make a driver wait for (or copy
  // behind) the draws still reading it.
  std::vector<float> instanceData;
  // One instanced draw, recorded by drawRun and issued by flushRuns. It keeps an offset into
  // instanceData, since that vector may move as it grows; the mesh pointer is steady because
  // std::map doesn't move its entries.
  struct Run {
    GLuint program;
    GLint useTexLoc;
    const GpuMesh* mesh;
    const Texture* texture;
    GLsizei count;
    std::size_t firstFloat;
    bool shaded;
  };
  std::vector<Run> runs;
  RenderScaleController scaleControl;
  double lastWork = 0;
  // The multisampled scene goes to the screen in one resolving copy where the sizes match,
  // unless the driver refused that once (a window format unlike the scene's).
  bool directResolve = true;
  GLenum sceneFormat = GL_RGBA8;
  std::map<int, GpuMesh> meshes;

  int screenW = 1280, screenH = 720;
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  // Multisampled colour is resolved here first: the window's framebuffer may have another
  // format (no alpha), and a resolving copy needs the same one.
  GLuint resolveFbo = 0, resolveColor = 0;
  // No real sample count is -1, so this value means that no target has been made yet.
  int sceneW = 0, sceneH = 0, sceneSamples = -1;
  // The sun's shadow in two maps of one projection. Casters that have kept still for a while are
  // drawn into the still map only when the shadowed box moves (it keeps to a grid of an eighth
  // of its size, so a driving camera moves it a few times a second) or the set of still casters
  // in it changes; the casters that moved lately are drawn into the moving map every frame.
  struct ShadowMap {
    GLuint fbo = 0, tex = 0;
    int size = 0;
  };
  ShadowMap stillMap, movingMap;
  Mat4 lightViewProj{1};
  bool movingShadows = false;  // this frame's moving map has casters
  // What the still map was last drawn with; while it compares equal the map is reused. The
  // casters' places needn't be in it: one that moves leaves the still set for at least
  // kStillAfterFrames frames, which changes `casters`.
  struct StillKey {
    Vec3 sunDir{0};
    glm::ivec3 cell{0};
    float radius = 0;
    int size = 0;
    std::uint64_t casters = 0;  // the still casters in the box
    bool operator==(const StillKey&) const = default;
  };
  StillKey stillKey;
  bool stillValid = false;
  // How long each caster has kept its place, by renderer; entries of gone ones are dropped now and then.
  struct Track {
    // A zero matrix equals no real placement, whose last element is 1. A new entry thus counts as
    // moved even on frame 1, where seen + 1 already equals frameNumber.
    Mat4 model{0};
    int stillFrames = 0;
    unsigned seen = 0;
  };
  // Half a second at 60 frames a second. A lower value would let objects that pause briefly force
  // redraws of the still map.
  static constexpr int kStillAfterFrames = 30;
  std::unordered_map<const MeshRenderer*, Track> tracks;
  unsigned frameNumber = 0;
  const Scene* trackedScene = nullptr;
  std::vector<const Item*> stillCasters, movingCasters;

  std::vector<Item> items;
  std::vector<Camera*> cameras;  // this frame's enabled ones, in scene order
  std::vector<const Light*> sceneLights;
  std::vector<const Item*> visible, transparent, batch, scratchLit, scratchUnlit;
  // With currentProgram, the state drawRun copies into each run. Set both before drawing batches
  // with a shaded program.
  GLint currentUseTexLoc = -1;
  GLuint currentProgram = 0;  // the one the runs being recorded draw with

  // Leaves `ok` false when a program fails to build, and then render() and present() do nothing.
  // The builds are chained so that a later one can't overwrite the first one's error message.
  explicit Impl(Engine& e) : engine(e) {
    std::string error;
    lit = gl::buildProgram(kLitVertex, kLitFragment, error);
    if (lit) unlit = gl::buildProgram(kUnlitVertex, kUnlitFragment, error);
    if (unlit) depthOnly = gl::buildProgram(kUnlitVertex, kDepthFragment, error);
    if (!depthOnly || !painter.ok() || !effects.ok()) {
      engine.log().error("Renderer", "shaders did not build: " + error);
      return;
    }
    auto L = [this](const char* n) { return glGetUniformLocation(lit, n); };
    // Filled by position, so the names must keep the order of the struct's fields. A uniform that
    // isn't found gives -1, which glUniform calls ignore.
    litLoc = {L("uViewProj"), L("uLightViewProj"), L("uTex"), L("uUseTex"),
              L("uSunDir"), L("uSunColor"), L("uAmbient"), L("uPointCount"), L("uPointPos"), L("uPointColor"),
              L("uPointRange"), L("uShadowTaps"), L("uShadowMap"), L("uMovingShadowMap"), L("uMovingShadow")};
    unlitLoc = {glGetUniformLocation(unlit, "uViewProj"), glGetUniformLocation(unlit, "uTex"),
                glGetUniformLocation(unlit, "uUseTex")};
    depthLoc.viewProj = glGetUniformLocation(depthOnly, "uViewProj");
    glGenBuffers(1, &instanceVbo);
    // Sampler units are stored in the program, so setting them once is enough, but glUniform1i
    // acts on the program in use. Unit 0 is for object textures, 1 for the still shadow map and 2
    // for the moving one.
    glUseProgram(lit);
    glUniform1i(litLoc.tex, 0);
    glUniform1i(litLoc.shadowMap, 1);
    glUniform1i(litLoc.movingShadowMap, 2);
    glUseProgram(unlit);
    glUniform1i(unlitLoc.tex, 0);
    // Even with shadows off the lit shader declares shadow samplers, so units 1 and 2 need depth
    // textures with comparison on. One texel each is enough for that.
    ensureShadowMap(stillMap, 1, 1);
    ensureShadowMap(movingMap, 1, 2);
    // A resolving copy needs the window's format: without alpha there, the scene has none.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Starts at 8 so that a query the driver refuses leaves the scene format with alpha. The loop
    // below discards that error, so it isn't blamed on a later call.
    GLint alphaBits = 8;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
    while (glGetError() != GL_NO_ERROR) {
    }
    if (alphaBits == 0) sceneFormat = GL_RGB8;
    ok = true;
  }

  // The GL context must still be current here. Names that were never created are zero and are
  // skipped.
  ~Impl() {
    for (auto& [k, m] : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    releaseScene();
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    for (ShadowMap* m : {&stillMap, &movingMap}) {
      if (m->fbo) glDeleteFramebuffers(1, &m->fbo);
      if (m->tex) glDeleteTextures(1, &m->tex);
    }
    for (GLuint p : {lit, unlit, depthOnly})
      if (p) glDeleteProgram(p);
  }

  // Builds a mesh on first use and keeps it until the renderer goes. The key joins kind and
  // segments, so kind 2 with 16 segments is 2016; it stays unique while segments are below 1000.
  const GpuMesh& mesh(PrimitiveMesh kind, int segments) {
    const int key = static_cast<int>(kind) * 1000 + segments;
    auto it = meshes.find(key);
    if (it != meshes.end()) return it->second;
    const MeshData data = buildPrimitive(kind, segments);
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    // Bound before the buffers because the vertex array records the index buffer binding and the
    // attribute pointers set below.
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    // Position, normal and texture coordinates start at floats 0, 3 and 6 of a MeshVertex. A
    // change to that struct has to be repeated here.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(6 * sizeof(float)));
    // Per-object values come from the instance buffer, at each draw's place in it.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (GLuint loc = 3; loc <= 10; ++loc) {
      glEnableVertexAttribArray(loc);
      // A divisor of 1 advances the attribute once per instance and not once per vertex.
      glVertexAttribDivisor(loc, 1);
    }
    pointInstances(0);
    // Unbound so that a later index buffer binding can't slip into this mesh's vertex array.
    glBindVertexArray(0);
    m.count = static_cast<GLsizei>(data.indices.size());
    return meshes.emplace(key, m).first->second;
  }

  // Points the bound vertex array's per-object attributes at the instance buffer from `firstFloat`.
  void pointInstances(std::size_t firstFloat) {
    // ES 3.0 draws have no base instance, so a run's start is given by moving the pointers.
    // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER, which must be instanceVbo
    // at this moment. An object takes 29 floats, 116 bytes; firstFloat 58 therefore starts at byte
    // 232, the third object.
    const GLsizei stride = kInstanceFloats * sizeof(float);
    auto perObject = [&](GLuint loc, GLint count, std::size_t first) {
      glVertexAttribPointer(loc, count, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>((firstFloat + first) * sizeof(float)));
    };
    // Floats 0 to 15 hold the model matrix, 16 to 24 the normal matrix and 25 to 28 the colour,
    // the same layout drawRun writes.
    for (int c = 0; c < 4; ++c) perObject(3 + c, 4, c * 4);
    for (int c = 0; c < 3; ++c) perObject(7 + c, 3, 16 + c * 3);
    perObject(10, 4, 25);
  }

  void releaseScene() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
    if (resolveColor) glDeleteRenderbuffers(1, &resolveColor);
    // Zeroed so that a second call deletes nothing and ensureSceneTarget sees that the target is
    // gone.
    sceneFbo = sceneColor = sceneDepth = resolveFbo = resolveColor = 0;
  }

  // Costs nothing while size and sample count stay the same. A new window size, render scale or
  // quality level rebuilds everything, as renderbuffer storage is tied to both.
  void ensureSceneTarget(int w, int h, int samples) {
    if (sceneFbo && w == sceneW && h == sceneH && samples == sceneSamples) return;
    releaseScene();
    sceneW = w;
    sceneH = h;
    sceneSamples = samples;
    glGenRenderbuffers(1, &sceneColor);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
    // Zero samples gives an ordinary renderbuffer. Only a multisampled one has to match the
    // window's format, so without samples RGBA8 will do.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, samples > 0 ? sceneFormat : GL_RGBA8, w, h);
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    // toScreen() takes a nonzero resolveFbo as the sign that the scene is multisampled, so it is
    // made only in that case.
    if (samples > 0) {
      glGenRenderbuffers(1, &resolveColor);
      glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
      glRenderbufferStorage(GL_RENDERBUFFER, sceneFormat, w, h);
      glGenFramebuffers(1, &resolveFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
    }
  }

  // Makes the depth texture and framebuffer again when the size changes. The texture is bound on
  // its own unit, which leaves the object texture on unit 0 alone.
  void ensureShadowMap(ShadowMap& m, int size, int unit) {
    if (m.tex && size == m.size) return;
    if (m.fbo) glDeleteFramebuffers(1, &m.fbo);
    if (m.tex) glDeleteTextures(1, &m.tex);
    m.size = size;
    glGenTextures(1, &m.tex);
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, m.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup gives 1 where the tested depth is at most the stored one, so 1
    // means lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);
    glGenFramebuffers(1, &m.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.tex, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The new still map is blank, and its casters may not have changed, so the key alone might not
    // cause a redraw.
    if (&m == &stillMap) stillValid = false;
  }

  // The first directional light becomes the sun and later ones are ignored. Lights of other types
  // fill the four point slots in scene order, and those beyond the fourth are left out.
  Lights gatherLights() const {
    Lights l;
    bool ambientSet = false;
    for (const Light* light : sceneLights) {
      // A negative intensity counts as zero, so a light can't darken the scene.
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
        // The shader divides by the range, so it must not be zero.
        l.pointRange[l.points] = std::max(light->range, 0.01f);
        ++l.points;
      }
    }
    // A scene without a sun gets a soft default one, so shapes stay readable.
    if (!ambientSet) l.sunDir = glm::normalize(l.sunDir);
    return l;
  }

  // One walk over the active objects finds what this frame draws: meshes, particles, trails.
  void gatherItems(Scene& scene) {
    // Pointers kept in the draw lists from the last frame go stale here; each list is refilled
    // before it is read again.
    items.clear();
    cameras.clear();
    sceneLights.clear();
    effects.beginFrame();
    for (const SceneObject* root : scene.roots()) gather(*root);
  }

  // A mesh renderer switched off on a particle system's object hides its particles too: it is
  // that effect's renderer switch (the hose's key 1 flips it).
  void gather(const SceneObject& o) {
    // Leaving here also skips the children, since nothing below an inactive object is active.
    if (!o.activeInHierarchy()) return;
    // Looked up in a pass of its own because the switched-off renderer may come after the particle
    // system among the components.
    bool rendererOff = false;
    for (const auto& c : o.components())
      if (!c->isEnabled() && dynamic_cast<const MeshRenderer*>(c.get())) rendererOff = true;
    for (const auto& c : o.components()) {
      if (!c->isEnabled()) continue;
      if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get())) addItem(*r);
      else if (const auto* p = dynamic_cast<const ParticleSystem*>(c.get())) {
        if (!rendererOff) effects.add(*p);
      } else if (const auto* w = dynamic_cast<const WheelEffects*>(c.get())) {
        effects.add(*w);
      } else if (auto* cam = dynamic_cast<Camera*>(c.get())) {
        cameras.push_back(cam);
      } else if (const auto* light = dynamic_cast<const Light*>(c.get())) {
        sceneLights.push_back(light);
      }
    }
    for (const SceneObject* child : o.children()) gather(*child);
  }

  void addItem(const MeshRenderer& r) {
    Item it;
    it.renderer = &r;
    // Read from the right: the primitive is scaled, then shifted by the offset, then placed by the
    // object. The offset is therefore in the object's own units and isn't stretched by `size`.
    it.model = r.transform().localToWorldMatrix() * glm::translate(Mat4(1), r.offset) * glm::scale(Mat4(1), r.size);
    // The inverse transpose keeps normals at right angles to their surface when the scale differs
    // between axes.
    it.normal = glm::transpose(glm::inverse(glm::mat3(it.model)));
    it.centre = Vec3(it.model[3]);
    // Each column's length is one side of the box in world units, so this is half the box's
    // diagonal: sides 3, 4 and 12 give 6.5. It encloses a mesh that fits a unit cube around its
    // origin.
    it.radius = 0.5f * std::sqrt(glm::dot(Vec3(it.model[0]), Vec3(it.model[0])) +
                                 glm::dot(Vec3(it.model[1]), Vec3(it.model[1])) +
                                 glm::dot(Vec3(it.model[2]), Vec3(it.model[2])));
    it.viewDepth = 0;
    items.push_back(it);
  }

  // Sorts this frame's shadow casters into still and moving ones by how long each kept its place.
  void trackCasters(const Scene& scene) {
    // The tracks are keyed by renderer addresses, which mean nothing in another scene, and the
    // still map shows the old one.
    if (&scene != trackedScene) {
      tracks.clear();
      trackedScene = &scene;
      stillValid = false;
    }
    ++frameNumber;
    stillCasters.clear();
    movingCasters.clear();
    for (const Item& it : items) {
      // Planes cast no shadow, nor do transparent materials; 0.99 is the limit renderCamera uses
      // to tell those apart.
      if (!it.renderer->castShadows || it.renderer->mesh == PrimitiveMesh::Plane || it.renderer->material().color.a < 0.99f)
        continue;
      Track& t = tracks[it.renderer];
      // Counting restarts when the object moved, but also when it was absent from the previous
      // frame's tracking. An object at rest counts 0 on its first frame and reaches 30 on its
      // 31st, when it joins the still casters.
      if (t.seen + 1 != frameNumber || t.model != it.model) {
        t.model = it.model;
        t.stillFrames = 0;
      } else if (t.stillFrames < kStillAfterFrames) {
        ++t.stillFrames;
      }
      t.seen = frameNumber;
      (t.stillFrames >= kStillAfterFrames ? stillCasters : movingCasters).push_back(&it);
    }
    // Cleaning waits until gone entries clearly outnumber live ones, so it doesn't run every
    // frame: with 100 items it starts above 264 tracks.
    if (tracks.size() > 2 * items.size() + 64)
      std::erase_if(tracks, [this](const auto& entry) { return entry.second.seen != frameNumber; });
  }

  // The caller sets the program, matrix and raster state first. The map is cleared even for an
  // empty list, so casters that have left it don't linger. The runs are flushed here because the
  // next map binds another framebuffer.
  void drawShadowCasters(ShadowMap& m, std::vector<const Item*>& casters, const QualityProfile& q) {
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    glViewport(0, 0, m.size, m.size);
    glClear(GL_DEPTH_BUFFER_BIT);
    stats.shadows += static_cast<int>(casters.size());
    drawBatches(casters, q, false);
    flushRuns();
  }

  // The sun's shadow maps around the point the main camera looks at.
  void renderShadowMap(const Scene& scene, const Camera& cam, const Lights& lights, const QualityProfile& q) {
    // Size and filter are applied on each call since the quality level can change between frames.
    // Linear filtering on a comparison texture blends four neighbouring results into a softer
    // edge.
    const int size = q.shadowMapSize;
    ensureShadowMap(stillMap, size, 1);
    ensureShadowMap(movingMap, size, 2);
    const GLint filter = q.smoothShadows ? GL_LINEAR : GL_NEAREST;
    for (int unit : {1, 2}) {
      glActiveTexture(GL_TEXTURE0 + unit);
      glBindTexture(GL_TEXTURE_2D, unit == 1 ? stillMap.tex : movingMap.tex);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    glActiveTexture(GL_TEXTURE0);
    const Transform& t = cam.transform();
    // A far clip of 1000 is cut to 60: the centre then lies 24 ahead of the camera with a radius
    // of 36, reaching from 12 behind it to 60 ahead along the view. Covering more would spread the
    // same texels thinner.
    const float reach = std::min(cam.farClip, 60.0f);
    const Vec3 centre = t.position() + t.forward() * (reach * 0.4f);
    const float radius = reach * 0.6f;
    // The box keeps to a grid in the light's own axes; it is a little larger than the area to
    // shadow so that the area stays inside it wherever on the grid it stands.
    const Vec3 up = std::abs(lights.sunDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // With a near-vertical sun the world's up is almost parallel to the light and this product
    // would vanish, hence the other `up` chosen above.
    const Vec3 right = glm::normalize(glm::cross(lights.sunDir, up));
    const Vec3 lightUp = glm::cross(right, lights.sunDir);
    const float step = radius / 8;
    // Rounds to the nearest grid cell; floor is used since a cast alone would round negative
    // values towards zero. With a radius of 36 the step is 4.5, so a coordinate of 20 falls in
    // cell 4, at 18.
    const glm::ivec3 cell(static_cast<int>(std::floor(glm::dot(centre, right) / step + 0.5f)),
                          static_cast<int>(std::floor(glm::dot(centre, lightUp) / step + 0.5f)),
                          static_cast<int>(std::floor(glm::dot(centre, lights.sunDir) / step + 0.5f)));
    const Vec3 snapped = (right * static_cast<float>(cell.x) + lightUp * static_cast<float>(cell.y) +
                          lights.sunDir * static_cast<float>(cell.z)) * step;
    // Rounding moves the centre by at most half a step on each axis, and the margin is three
    // quarters of one: 36 becomes 39.375.
    const float half = radius + step * 0.75f;
    // The light's eye stands 150 back along its ray. With the near plane at 1 and the far at 400,
    // casters from 149 before the centre to 250 beyond it are kept.
    const Mat4 view = glm::lookAt(snapped - lights.sunDir * 150.0f, snapped, up);
    lightViewProj = glm::ortho(-half, half, -half, half, 1.0f, 400.0f) * view;
    const Frustum frustum(lightViewProj);

    // Casters are tracked before the box test, so those outside it already have their count when
    // the box reaches them.
    trackCasters(scene);
    auto inBox = [&](std::vector<const Item*>& list) {
      std::erase_if(list, [&](const Item* it) { return !frustum.sees(it->centre, it->radius); });
    };
    inBox(stillCasters);
    inBox(movingCasters);
    StillKey key{lights.sunDir, cell, half, size, 0};
    // Mixes the renderers' addresses in list order. This must come before drawing, because
    // drawBatches reorders the list and the same set would then give another value.
    for (const Item* it : stillCasters)
      key.casters = (key.casters ^ reinterpret_cast<std::uintptr_t>(it->renderer)) * 1099511628211ull;
    key.casters ^= stillCasters.size();

    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    // Clearing obeys the depth mask too, so it must be on before either map is cleared.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Back faces into the map keep lit faces from shadowing themselves.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    // The light's view doesn't mirror the world, so front faces wind the other way here than in
    // renderCamera.
    glFrontFace(GL_CCW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    // Recorded in currentProgram as well, since the runs take their program from there.
    glUseProgram(currentProgram = depthOnly);
    glUniformMatrix4fv(depthLoc.viewProj, 1, GL_FALSE, &lightViewProj[0][0]);
    // Equal keys also mean an equal lightViewProj, as it is computed from the same sun, cell and
    // size. The old still map therefore matches the matrix that the moving map and the lit shader
    // use this frame.
    if (!stillValid || !(key == stillKey)) {
      drawShadowCasters(stillMap, stillCasters, q);
      stillKey = key;
      stillValid = true;
      stats.shadowMapDrawn = true;
    }
    // With no moving casters the map keeps its old contents, and uMovingShadow tells the shader
    // not to read it.
    movingShadows = !movingCasters.empty();
    if (movingShadows) drawShadowCasters(movingMap, movingCasters, q);
    // Puts culling and depth offset back to what the cameras expect.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
  }

  // Draws items in as few calls as the meshes and textures allow; `items` is reordered.
  // With `shaded` false only positions matter (the shadow map).
  void drawBatches(std::vector<const Item*>& list, const QualityProfile& q, bool shaded) {
    // Colour isn't part of the key because it travels with each instance, so boxes of many colours
    // share one draw.
    auto key = [](const Item* it) {
      return std::make_pair(static_cast<int>(it->renderer->mesh), it->renderer->material().texture);
    };
    // The list holds items in their order in `items`, so their addresses keep that order among
    // equal keys without a stable sort's buffer.
    std::sort(list.begin(), list.end(), [&](const Item* a, const Item* b) {
      const auto ka = key(a), kb = key(b);
      return ka < kb || (ka == kb && a < b);
    });
    // Equal keys are now neighbours, so each stretch becomes one run: A A B A sorts to A A A B and
    // gives two draws, of 3 and 1.
    for (std::size_t first = 0; first < list.size();) {
      std::size_t last = first + 1;
      while (last < list.size() && key(list[last]) == key(list[first])) ++last;
      drawRun(list.data() + first, last - first, q, shaded);
      first = last;
    }
  }

  // Only records: values are copied into instanceData and nothing is drawn until flushRuns. The
  // caller may therefore reuse its list straight away. The run must hold at least one item, and
  // its items share mesh and texture.
  void drawRun(const Item* const* run, std::size_t count, const QualityProfile& q, bool shaded) {
    const MeshRenderer& r = *run[0]->renderer;
    const std::size_t first = instanceData.size();
    instanceData.resize(first + count * kInstanceFloats);
    float* out = instanceData.data() + first;
    for (std::size_t i = 0; i < count; ++i, out += kInstanceFloats) {
      const Item& it = *run[i];
      std::copy_n(&it.model[0][0], 16, out);
      std::copy_n(&it.normal[0][0], 9, out + 16);
      const Color& c = it.renderer->material().color;
      out[25] = c.r;
      out[26] = c.g;
      out[27] = c.b;
      out[28] = c.a;
    }
    // The first use of a mesh creates its buffers here, which changes GL bindings. That does no
    // harm, as flushRuns binds what it needs.
    runs.push_back({currentProgram, currentUseTexLoc, &mesh(r.mesh, q.segments),
                    shaded ? r.material().texture : nullptr, static_cast<GLsizei>(count), first, shaded});
  }

  // Uploads the runs' per-object values at once and draws them in order.
  void flushRuns() {
    if (runs.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // glBufferData replaces the whole store, so the driver can give new memory while earlier draws
    // still read the old.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData.size() * sizeof(float)), instanceData.data(),
                 GL_STREAM_DRAW);
    // No recorded program is 0, so the first run always selects its own, whatever was in use
    // before.
    GLuint program = 0;
    for (const Run& run : runs) {
      if (run.program != program) glUseProgram(program = run.program);
      if (run.shaded) {
        glActiveTexture(GL_TEXTURE0);
        if (run.texture) textures.bind(*run.texture);
        glUniform1i(run.useTexLoc, run.texture ? 1 : 0);
      }
      glBindVertexArray(run.mesh->vao);
      // The buffer is shared, so each draw points the vertex array at its own stretch again, even
      // when the mesh is the same as before.
      pointInstances(run.firstFloat);
      // Indices are 16-bit to match the std::uint16_t that mesh() uploads.
      glDrawElementsInstanced(GL_TRIANGLES, run.mesh->count, GL_UNSIGNED_SHORT, nullptr, run.count);
      ++stats.drawCalls;
      // Shadow casters have been counted in stats.shadows already; drawCalls includes both kinds.
      if (run.shaded) stats.drawn += run.count;
    }
    runs.clear();
    instanceData.clear();
  }

  // Lit objects and unlit ones (their own material's choice) go in two passes of batches.
  void drawShaded(std::vector<const Item*>& list, const Mat4& viewProj, bool unlitCamera, const QualityProfile& q) {
    // Members used as scratch space so that no memory is allocated per call. `list` must not be
    // one of these two, as they are cleared first.
    std::vector<const Item*>& litList = scratchLit;
    std::vector<const Item*>& unlitList = scratchUnlit;
    litList.clear();
    unlitList.clear();
    for (const Item* it : list) (unlitCamera || it->renderer->material().unlit ? unlitList : litList).push_back(it);
    if (!litList.empty()) {
      // The matrix is set at once while the draws wait for flushRuns. Runs gathered between two
      // flushes must therefore belong to the same camera.
      glUseProgram(currentProgram = lit);
      glUniformMatrix4fv(litLoc.viewProj, 1, GL_FALSE, &viewProj[0][0]);
      currentUseTexLoc = litLoc.useTex;
      drawBatches(litList, q, true);
    }
    if (!unlitList.empty()) {
      glUseProgram(currentProgram = unlit);
      glUniformMatrix4fv(unlitLoc.viewProj, 1, GL_FALSE, &viewProj[0][0]);
      currentUseTexLoc = unlitLoc.useTex;
      drawBatches(unlitList, q, true);
    }
  }

  // The four array slots are always uploaded, and uPointCount keeps the shader from reading the
  // unused ones. Without shadows lightViewProj may be from an older frame, which doesn't matter
  // because the shader returns before using it.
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
    glUniform1i(litLoc.movingShadow, shadowsOn && movingShadows ? 1 : 0);
  }

  // Draws into the framebuffer the caller has bound: opaque objects first, then transparent ones,
  // then effects. It leaves depth writes on for the next camera.
  void renderCamera(const Camera& cam, int targetW, int targetH, const Lights& lights, const QualityProfile& q,
                    bool shadowsOn) {
    int x, y, w, h;
    cam.pixelViewport(targetW, targetH, x, y, w, h);
    if (w <= 0 || h <= 0) return;
    ++stats.cameras;
    glViewport(x, y, w, h);
    // glClear ignores the viewport; without the scissor a small view would wipe the whole target.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    const Color& bg = cam.backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const Mat4 view = cam.viewMatrix();
    // The aspect comes from the camera's own rectangle, so a split-screen view isn't stretched.
    const Mat4 viewProj = cam.projectionMatrix(static_cast<float>(w) / h) * view;
    const Frustum frustum(viewProj);
    const bool unlitCamera = cam.replacementUnlit;
    // A camera that replaces materials by unlit ones never uses the lit program, so its lights
    // aren't needed.
    if (!unlitCamera) setLightUniforms(lights, shadowsOn, q);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // The view flips the game's +Z-forward world into GL's, which mirrors the winding.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    visible.clear();
    transparent.clear();
    // An object smaller than a fraction of a pixel on this target adds nothing one could see
    // but still costs its triangles' setup; perspective views leave such ones out.
    const Mat4 proj = cam.projectionMatrix(static_cast<float>(w) / h);
    // In a perspective matrix w depends on z through this element; in an orthographic one it is
    // zero.
    const bool perspective = proj[2][3] != 0.0f;
    // How many pixels one unit spans at distance 1: with proj[1][1] at 1.73 and a height of 720,
    // about 623.
    const float pixelsPerUnitAtOne = proj[1][1] * 0.5f * static_cast<float>(h);
    for (Item& it : items) {
      if (!frustum.sees(it.centre, it.radius)) {
        ++stats.culled;
        continue;
      }
      if (perspective) {
        const float depth = -(view * Vec4(it.centre, 1)).z;
        // The projected radius is compared with minPixels, multiplied out to avoid a division.
        // With 623 pixels per unit and a limit of 0.5, a radius of 0.1 is kept at depth 100 and
        // left out at 130. Objects around or behind the eye skip the test, as their projected size
        // means nothing.
        if (depth > it.radius && it.radius * pixelsPerUnitAtOne < q.minPixels * depth) {
          ++stats.culled;
          continue;
        }
      }
      if (it.renderer->material().color.a < 0.99f) {
        it.viewDepth = (view * Vec4(it.centre, 1)).z;
        transparent.push_back(&it);
      } else {
        visible.push_back(&it);
      }
    }
    drawShaded(visible, viewProj, unlitCamera, q);
    // Drawn before the transparent pass, both to fill the depth buffer it tests against and
    // because blending and depth writes change next.
    flushRuns();
    if (!transparent.empty()) {
      // Farthest first (view space looks down -Z), one at a time so the order holds.
      std::sort(transparent.begin(), transparent.end(),
                [](const Item* a, const Item* b) { return a->viewDepth < b->viewDepth; });
      glEnable(GL_BLEND);
      // Alpha has its own factors so that an opaque target stays opaque: drawing a = 0.3 over 1
      // gives 0.3 + 0.7 = 1.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      // Transparent objects are tested against depth but don't write it, or one could hide another
      // that should show through.
      glDepthMask(GL_FALSE);
      for (const Item* it : transparent) {
        // A batch of one keeps drawBatches from regrouping by mesh. Overwriting it on the next
        // turn is fine, since drawRun has already copied the values.
        batch.assign(1, it);
        drawShaded(batch, viewProj, unlitCamera, q);
      }
      flushRuns();
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
    }
    // Smoke, spray and skid marks over the scene; a map camera's flat colours have no use for them.
    if (!unlitCamera && !effects.empty()) {
      // The sun counts by how steeply it falls, as on flat ground: ambient 0.3 and sun 0.9 with
      // sunDir.y at -0.5 give 0.75. The result is capped at 1.
      const Vec3 daylight = glm::clamp(lights.ambient + lights.sunColor * std::max(-lights.sunDir.y, 0.0f), Vec3(0), Vec3(1));
      stats.particles += effects.draw(view, viewProj, cam.transform().position(), daylight);
      stats.trailSegments += effects.trailSegments();
      glCullFace(GL_BACK);
      glFrontFace(GL_CW);
    }
    glBindVertexArray(0);
  }

  // Order matters here: items are gathered before the shadow maps that draw them, and the shadow
  // maps come before the cameras that read them.
  void render(Scene& scene) {
    stats = Stats();
    const QualityProfile q = qualityProfile(engine.qualityLevel());
    // The quality level's fixed scale is multiplied by the measured one: 1280 at 0.8 and 0.75 is
    // drawn 768 wide.
    const float scale = q.renderScale * scaleControl.scale();
    stats.renderScale = scaleControl.scale();
    const int sw = std::max(1, static_cast<int>(std::lround(screenW * scale)));
    const int sh = std::max(1, static_cast<int>(std::lround(screenH * scale)));
    const int samples = q.samples;
    ensureSceneTarget(sw, sh, samples);
    stats.sceneWidth = sw;
    stats.sceneHeight = sh;
    stats.samples = samples;

    gatherItems(scene);
    const Lights lights = gatherLights();
    // Cameras draw in rising depth, so one with a higher depth covers those before it where they
    // overlap.
    sortStably(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

    // The shadow map follows the camera drawn last onto the screen: the one the player looks through.
    const Camera* main = nullptr;
    for (Camera* c : cameras)
      if (!c->targetTexture) main = c;
    // The box needs a camera to stand around and a sun with some light; the default sun of an
    // unlit scene casts none.
    const bool shadowsOn = q.shadows && main && lights.hasSun && lights.sunColor != Vec3(0);
    if (shadowsOn) renderShadowMap(scene, *main, lights, q);
    else movingShadows = false;
    // Bound every frame, shadows or not, because the lit shader's samplers refer to these units.
    // Unit 0 is made active again for object textures.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, stillMap.tex);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, movingMap.tex);
    glActiveTexture(GL_TEXTURE0);

    // Where no camera covers the whole screen, the rest shows a dark clear colour. A full-screen
    // camera clears for itself; clearing twice costs a whole pass of the screen's pixels.
    bool covered = false;
    // A viewport holds x, y, width and height as fractions of the target. Only a single camera
    // filling it counts: two half-screen views leave `covered` false, and the extra clear is
    // merely redundant.
    for (Camera* c : cameras)
      if (!c->targetTexture && c->viewport.x <= 0 && c->viewport.y <= 0 && c->viewport.x + c->viewport.z >= 1 &&
          c->viewport.y + c->viewport.w >= 1)
        covered = true;
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    if (!covered) {
      glViewport(0, 0, sw, sh);
      glDisable(GL_SCISSOR_TEST);
      glClearColor(0.08f, 0.08f, 0.1f, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    for (Camera* c : cameras) {
      if (c->targetTexture) {
        RenderTexture& rt = *c->targetTexture;
        // Texture cameras take their turn by depth, so a texture shown on a screen or mirror is
        // this frame's only if its camera comes before the one showing it.
        glBindFramebuffer(GL_FRAMEBUFFER, textures.framebuffer(rt));
        // The shadow box surrounds the main camera's view, not this one's, so shadows are left
        // out.
        renderCamera(*c, rt.width(), rt.height(), lights, q, false);
      } else {
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        renderCamera(*c, sw, sh, lights, q, shadowsOn);
      }
    }

    // Copied before any UI is drawn, so text keeps the window's full resolution at every render
    // scale.
    toScreen(sw, sh);

    painter.begin(screenW, screenH);
    ui.resetGlyphCount();
    ui.draw(scene, screenW, screenH, std::numeric_limits<int>::min(), Canvas::kAboveOverlay);
    painter.end();
    stats.glyphs = ui.glyphsDrawn();
    sceneOfFrame = &scene;  // present() draws the canvases above the overlay from it

    overlay.setScreenSize(screenW, screenH);
    // The overlay is filled between render() and present(); anything queued earlier is dropped
    // here.
    overlay.draws.clear();
  }

  // The scene framebuffer onto the screen. A multisampled one can only be resolved into a target
  // of its own size, so a scaled scene takes a second copy.
  void toScreen(int sw, int sh) {
    const bool sameSize = sw == screenW && sh == screenH;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Old errors are read away first, so the check after the copy sees only the copy's own.
    if (resolveFbo && sameSize && directResolve) {
      while (glGetError() != GL_NO_ERROR) {
      }
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      if (glGetError() == GL_NO_ERROR) {
        stats.blits = 1;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
      }
      // Remembered, so the refused copy isn't tried in later frames; this frame goes on below with
      // two copies.
      directResolve = false;
      engine.log().info("Renderer", "the screen's format takes no resolving copy: resolving first");
    }
    if (resolveFbo) {
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      // From here on the resolved, single-sample image is the source, which the last copy may
      // scale.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      ++stats.blits;
    }
    // Equal sizes are copied texel for texel; a scaled scene is smoothed. Without multisampling
    // this is the only copy.
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, screenW, screenH, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    ++stats.blits;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // Call once after render(), when the overlay has been filled.
  void present() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!overlay.draws.empty()) {
      sortStably(overlay.draws.begin(), overlay.draws.end(),
                       [](const GlOverlay::Draw& a, const GlOverlay::Draw& b) { return a.depth > b.depth; });
      painter.begin(screenW, screenH);
      static const Vec2 kUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (const auto& d : overlay.draws) {
        if (d.isQuad) painter.quad(d.corners.data(), kUv, d.color, nullptr);
        else painter.rect(d.rect, d.color, d.texture);
      }
      painter.end();
      overlay.draws.clear();
    }
    // Set back to null below, so calling present() again without a render() draws no canvas from a
    // scene that may be gone.
    if (sceneOfFrame) {
      painter.begin(screenW, screenH);
      ui.draw(*sceneOfFrame, screenW, screenH, Canvas::kAboveOverlay, std::numeric_limits<int>::max());
      painter.end();
      stats.glyphs = ui.glyphsDrawn();
      sceneOfFrame = nullptr;
    }
    textures.endFrame();
  }
};

GlRenderer::GlRenderer(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
// Called with a frame's work time; a scale that changes as a result is picked up by the next
// render().
void GlRenderer::frameMeasured(double workSeconds) {
  impl_->lastWork = workSeconds;
  impl_->scaleControl.frame(workSeconds);
}
double GlRenderer::lastFrameSeconds() const { return impl_->lastWork; }
void GlRenderer::holdRenderScale(bool hold) { impl_->scaleControl.hold(hold); }
// Defined here because unique_ptr needs the complete Impl to delete it.
GlRenderer::~GlRenderer() = default;
bool GlRenderer::ok() const { return impl_->ok; }

// A minimised window may report zero; at least 1 keeps buffer sizes valid and aspect divisions
// finite. The scene target follows at the next render().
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

// Returns RGBA rows from the top down and reports their size. Reading waits until the GPU has
// finished the frame, so it is slow.
std::vector<std::uint8_t> GlRenderer::readScreen(int& width, int& height) const {
  width = impl_->screenW;
  height = impl_->screenH;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  std::vector<std::uint8_t> out(rows.size());
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  // GL's first row is the bottom one, so the order is turned over: with height 3, output row 0
  // comes from GL row 2.
  for (int y = 0; y < height; ++y) std::copy_n(rows.data() + (height - 1 - y) * stride, stride, out.data() + y * stride);
  return out;
}

bool GlRenderer::readBack(RenderTexture& texture) { return impl_->textures.readBack(texture); }
const GlRenderer::Stats& GlRenderer::stats() const { return impl_->stats; }

}  // namespace wr
