/*
 * Collects the frame's particles and skid trails as plain vertex data, then draws them blended
 * over the scene. beginFrame() empties the lists, the add() overloads fill them, and draw() may
 * then run once for each camera. Trail strips are the same for every view and are uploaded by the
 * first draw that needs them, so add() calls must be finished before drawing starts. Particles are
 * sorted and uploaded again in each draw, because their order depends on the camera.
 */
#include "platform/render/effects_painter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/effects/particle_system.h"
#include "platform/effects/wheel_effects.h"
#include "platform/render/gl_util.h"

namespace wr {

namespace {

// Expands one instance into a square facing the camera. The shift towards the eye is capped at
// half the distance: a puff 2 m wide moves 1 m when 10 m away, but only 0.5 m when 1 m away, so
// its centre never reaches the eye.
const char* kParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;    // -1..1 across the disc
layout(location = 1) in vec4 iPosSize;   // world centre, width in metres
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uEye;
uniform vec3 uLight;
out vec2 vCorner;
out vec4 vColor;
void main() {
  float r = iPosSize.w * 0.5;
  vec3 toEye = uEye - iPosSize.xyz;
  float d = length(toEye);
  // Drawn a radius nearer the eye: a puff born on the road shows whole instead of cut in half.
  vec3 c = iPosSize.xyz + toEye / max(d, 1e-4) * min(r, d * 0.5);
  vCorner = aCorner;
  vColor = vec4(iColor.rgb * uLight, iColor.a);
  gl_Position = uViewProj * vec4(c + (uRight * aCorner.x + uUp * aCorner.y) * r, 1.0);
}
)";

// Fades by squared distance from the centre, which needs no square root. Halfway out q is 0.25 and
// about 84% of the alpha remains; from the rim to the square's corners it is zero, so the quad
// shows as a soft disc.
const char* kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float q = dot(vCorner, vCorner);
  q = min(q, 1.0);
  fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.0, 1.0, q)));
}
)";

const char* kTrailVertex = R"(#version 300 es
layout(location = 0) in vec4 aPosAlpha;
uniform mat4 uViewProj;
out float vAlpha;
void main() {
  vAlpha = aPosAlpha.w;
  gl_Position = uViewProj * vec4(aPosAlpha.xyz, 1.0);
}
)";

const char* kTrailFragment = R"(#version 300 es
precision mediump float;
in float vAlpha;
uniform vec3 uColor;
out vec4 fragColor;
void main() { fragColor = vec4(uColor, vAlpha); }
)";

// Rubber on the road: near black, and dense enough to read on light sand and dark asphalt.
constexpr float kTrailColor[3] = {0.05f, 0.05f, 0.05f};
constexpr float kTrailOpacity = 0.7f;

// Grows a GL buffer to hold `bytes` (with room to spare) and streams `data` into it.
void upload(GLuint vbo, GLsizeiptr& capacity, const void* data, GLsizeiptr bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  if (bytes > capacity) {
    // Allocates half as much again, so a slowly growing effect does not reallocate every frame:
    // 10000 bytes reserve 15000. `capacity` must be the one kept for this buffer, or the write
    // below could run past its storage.
    capacity = std::max<GLsizeiptr>(bytes + bytes / 2, 4096);
    glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data);
}

}  // namespace

EffectsPainter::EffectsPainter() {
  // Room for a busy race (hoses, smoke of every wheel, a vehicle's worth of trails) from the
  // start, so that drawing them does not grow the lists frame by frame as the effects build up.
  constexpr std::size_t kParticles = 8192, kTrailVertices = 4 * 8 * 160 * kVerticesPerSegment;
  particles_.reserve(kParticles);
  sorted_.reserve(kParticles);
  order_.reserve(kParticles);
  trailVertices_.reserve(kTrailVertices);
  std::string error;
  particleProgram_ = gl::buildProgram(kParticleVertex, kParticleFragment, error);
  trailProgram_ = gl::buildProgram(kTrailVertex, kTrailFragment, error);
  // Returns before any vertex array or buffer is created.
  if (!particleProgram_ || !trailProgram_) return;
  auto P = [this](const char* n) { return glGetUniformLocation(particleProgram_, n); };
  particleLoc_ = {P("uViewProj"), P("uRight"), P("uUp"), P("uEye"), P("uLight")};
  trailLoc_ = {glGetUniformLocation(trailProgram_, "uViewProj"), glGetUniformLocation(trailProgram_, "uColor")};

  // Ordered for a four-vertex triangle strip; every particle shares these corners.
  const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &quadVbo_);
  glGenBuffers(1, &instanceVbo_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glEnableVertexAttribArray(1);
  // The offsets fix the layout of Instance: position and size in the first four floats, colour in
  // the next four. A divisor of 1 advances them once per particle, while the corners advance per
  // vertex.
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(0));
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(4 * sizeof(float)));
  glVertexAttribDivisor(2, 1);

  glGenVertexArrays(1, &trailVao_);
  glGenBuffers(1, &trailVbo_);
  glBindVertexArray(trailVao_);
  glBindBuffer(GL_ARRAY_BUFFER, trailVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(TrailVertex), nullptr);
  glBindVertexArray(0);
}

// Skips handles that are zero. The GL context must still be current here.
EffectsPainter::~EffectsPainter() {
  for (GLuint vao : {particleVao_, trailVao_})
    if (vao) glDeleteVertexArrays(1, &vao);
  for (GLuint vbo : {quadVbo_, instanceVbo_, trailVbo_})
    if (vbo) glDeleteBuffers(1, &vbo);
  for (GLuint p : {particleProgram_, trailProgram_})
    if (p) glDeleteProgram(p);
}

void EffectsPainter::beginFrame() {
  // Clearing keeps the vectors' capacity, so the space reserved at construction is reused.
  particles_.clear();
  trailVertices_.clear();
  trailsUploaded_ = false;
}

void EffectsPainter::add(const ParticleSystem& system) {
  const Color& c = system.color;
  for (const ParticleSystem::Particle& p : system.particles()) {
    const float a = system.alphaOf(p), size = system.sizeOf(p);
    // An alpha of 0.004 is about one step of an 8-bit channel, so such a puff would hardly show.
    if (a <= 0.004f || size <= 0) continue;
    particles_.push_back({p.position.x, p.position.y, p.position.z, size, c.r, c.g, c.b, a});
  }
}

void EffectsPainter::add(const WheelEffects& wheel) {
  const float half = std::max(wheel.trailWidth, 0.0f) * 0.5f;
  for (const WheelEffects::SkidTrail& t : wheel.trails()) {
    if (t.points.size() < 2) continue;
    // A negative removeIn means the trail is not fading. Otherwise opacity falls in a line over
    // the last kTrailFade: with half of it left, 0.7 becomes 0.35.
    const float a = kTrailOpacity * (t.removeIn < 0 ? 1 : math::clamp01(t.removeIn / kTrailFade));
    if (a <= 0) continue;
    // Each point's sideways offset follows the mean of the segments either side of it, so that
    // neighbouring quads share their edges and a curve shows no gaps or doubled corners.
    auto side = [&](std::size_t i) {
      const std::vector<Vec3>& p = t.points;
      // Point 2 of five takes the direction from point 1 to point 3; an end point uses its only
      // neighbour. Height is dropped so the strip's width stays level on a slope.
      Vec3 d = p[std::min(i + 1, p.size() - 1)] - p[i > 0 ? i - 1 : 0];
      d.y = 0;
      const float len = glm::length(d);
      // Points that coincide, or differ only in height, have no heading; a fixed sideways offset
      // avoids dividing by zero.
      if (len < 1e-5f) return Vec3(half, 0, 0);
      return Vec3(d.z, 0, -d.x) / len * half;
    };
    Vec3 s0 = side(0);
    for (std::size_t i = 0; i + 1 < t.points.size(); ++i) {
      const Vec3 s1 = side(i + 1);
      const Vec3 lift{0, kTrailLift, 0};
      const Vec3 a0 = t.points[i] + lift - s0, b0 = t.points[i] + lift + s0;
      const Vec3 a1 = t.points[i + 1] + lift - s1, b1 = t.points[i + 1] + lift + s1;
      // Two triangles per segment, sharing the edge b0 to a1, so three points give 12 vertices.
      // Their winding does not matter because draw() turns culling off.
      for (const Vec3& v : {a0, b0, a1, b0, b1, a1}) trailVertices_.push_back({v.x, v.y, v.z, a});
      s0 = s1;
    }
  }
}

// Returns the number of particles drawn; trails are not counted.
int EffectsPainter::draw(const Mat4& view, const Mat4& viewProj, const Vec3& eye, const Vec3& light) {
  if (empty() || !ok()) return 0;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Depth is tested but not written: solid objects still hide the effects, while overlapping puffs
  // blend instead of cutting each other out.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 1, where the
  // colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  if (!trailVertices_.empty()) {
    glUseProgram(trailProgram_);
    glUniformMatrix4fv(trailLoc_.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    // Light goes in through the uniform, not the vertices, so the shared upload still suits a
    // camera drawn with different light.
    const Vec3 c = Vec3(kTrailColor[0], kTrailColor[1], kTrailColor[2]) * light;
    glUniform3fv(trailLoc_.color, 1, &c.x);
    if (!trailsUploaded_) {
      // The same strips in world space for every camera of the frame: sent once.
      upload(trailVbo_, trailCapacity_, trailVertices_.data(),
             static_cast<GLsizeiptr>(trailVertices_.size() * sizeof(TrailVertex)));
      trailsUploaded_ = true;
    }
    glBindVertexArray(trailVao_);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the strips towards the eye in depth, on top of kTrailLift, to keep them from
    // flickering against the road.
    glPolygonOffset(-1.0f, -2.0f);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(trailVertices_.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  int drawn = 0;
  if (!particles_.empty()) {
    // Far to near: view space looks down -Z, so the most negative depth goes first.
    order_.clear();
    for (std::uint32_t i = 0; i < particles_.size(); ++i) {
      const Instance& p = particles_[i];
      // Only the depth row of the view matrix is needed; glm indexes by column first.
      const float z = view[0][2] * p.x + view[1][2] * p.y + view[2][2] * p.z + view[3][2];
      if (z > p.size) continue;  // wholly behind the eye
      order_.emplace_back(z, i);
    }
    // Pairs compare by depth, then by index, so puffs at equal depth keep the order they were
    // added in and do not swap between frames.
    std::sort(order_.begin(), order_.end());
    sorted_.clear();
    // Copied to a second list, leaving particles_ as it was for the next camera.
    for (const auto& [z, i] : order_) sorted_.push_back(particles_[i]);
    drawn = static_cast<int>(sorted_.size());
    if (drawn > 0) {
      glUseProgram(particleProgram_);
      glUniformMatrix4fv(particleLoc_.viewProj, 1, GL_FALSE, &viewProj[0][0]);
      // The first two rows of the view rotation are the camera's right and up axes in world space.
      const Vec3 right(view[0][0], view[1][0], view[2][0]), up(view[0][1], view[1][1], view[2][1]);
      glUniform3fv(particleLoc_.right, 1, &right.x);
      glUniform3fv(particleLoc_.up, 1, &up.x);
      glUniform3fv(particleLoc_.eye, 1, &eye.x);
      glUniform3fv(particleLoc_.light, 1, &light.x);
      upload(instanceVbo_, instanceCapacity_, sorted_.data(), static_cast<GLsizeiptr>(sorted_.size() * sizeof(Instance)));
      glBindVertexArray(particleVao_);
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, drawn);
    }
  }

  // Sets fixed values instead of restoring the caller's: blending ends off, depth writes and
  // culling on. With depth writes left off, even a later depth clear would have no effect.
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  return drawn;
}

}  // namespace wr
