#pragma once
// The effects part of the 3D pass: particles (tyre smoke, water jets, splashes) as camera-facing
// discs with a soft edge, and skid trails as dark strips laid on the ground. Both are blended
// over what the camera has drawn, tested against its depth but never writing it, so smoke and
// spray neither hide each other by draw order nor punch holes in what comes after them;
// particles are sorted far to near for every camera. Buffers are kept from frame to frame:
// drawing allocates nothing once they have grown to the scene's needs. Needs a current GL ES 3
// context.
#include <cstdint>
#include <utility>
#include <vector>

#include <GLES3/gl3.h>

#include "platform/math.h"

namespace wr {

class ParticleSystem;
class WheelEffects;

class EffectsPainter {
 public:
  static constexpr float kTrailLift = 0.02f;   // metres above the contact points, against flicker with the road
  static constexpr float kTrailFade = 2;       // game seconds an ended trail takes to fade out before it goes

  EffectsPainter();
  EffectsPainter(const EffectsPainter&) = delete;
  ~EffectsPainter();
  bool ok() const { return particleProgram_ != 0 && trailProgram_ != 0; }

  // One frame's effects, gathered once and drawn by every camera that shows them.
  void beginFrame();
  void add(const ParticleSystem& system);
  void add(const WheelEffects& wheel);
  bool empty() const { return particles_.empty() && trailVertices_.empty(); }

  // Draws the gathered effects into the bound framebuffer through one camera. `light` scales
  // their colours (the scene's daylight, 1 at noon). Returns particles drawn.
  int draw(const Mat4& view, const Mat4& viewProj, const Vec3& eye, const Vec3& light);
  int particleCount() const { return static_cast<int>(particles_.size()); }
  int trailSegments() const { return static_cast<int>(trailVertices_.size() / kVerticesPerSegment); }

 private:
  struct Instance {
    float x, y, z, size, r, g, b, a;
  };
  struct TrailVertex {
    float x, y, z, a;
  };
  static constexpr std::size_t kVerticesPerSegment = 6;

  GLuint particleProgram_ = 0, trailProgram_ = 0;
  GLuint quadVbo_ = 0, instanceVbo_ = 0, particleVao_ = 0;
  GLuint trailVbo_ = 0, trailVao_ = 0;
  GLsizeiptr instanceCapacity_ = 0, trailCapacity_ = 0;  // bytes the GL buffers hold
  bool trailsUploaded_ = false;
  struct {
    GLint viewProj, right, up, eye, light;
  } particleLoc_{};
  struct {
    GLint viewProj, color;
  } trailLoc_{};

  std::vector<Instance> particles_;      // this frame's, in world space
  std::vector<Instance> sorted_;         // the same, far to near for the camera being drawn
  std::vector<std::pair<float, std::uint32_t>> order_;
  std::vector<TrailVertex> trailVertices_;
};

}  // namespace wr
