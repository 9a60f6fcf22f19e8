#pragma once
// What a camera that draws into a render texture saw of the objects that keep still, kept from
// one frame to the next. A map camera stays where it was put while most of what it sees (the
// ground, the roads, the buildings) never moves, yet drawing all of it took a few milliseconds of
// the software renderer's main thread every frame. Here the still objects are drawn once, their
// colour and depth are kept, and each frame copies the kept picture into the target and draws
// only what moves over it. The picture is drawn again when the camera's view, its target, the
// lights or the set of still objects it sees change. An object counts as still once its place,
// colour and form have held for a while; a textured one never does (its texture may be drawn
// into). Needs a current GL ES 3 context.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <GLES3/gl3.h>

#include "platform/math.h"
#include "platform/render/draw_list.h"

namespace wr {

class Camera;
class MeshRenderer;
class Scene;
struct SceneLighting;

class StillLayer {
 public:
  StillLayer() = default;
  ~StillLayer();
  StillLayer(const StillLayer&) = delete;
  StillLayer& operator=(const StillLayer&) = delete;

  // Once a frame, before any camera: which of the frame's items have kept still.
  void track(const Scene& scene, const std::vector<DrawItem>& items);
  // Splits a camera's opaque items into the still ones and the moving ones, in their order.
  void split(const std::vector<const DrawItem*>& opaque, std::vector<const DrawItem*>& still,
             std::vector<const DrawItem*>& moving) const;
  // Whether the kept picture for `camera` shows these still items in this view, viewport and
  // look (`look` hashes whatever else shapes and colours them: the lights, the roundness); if so
  // it is copied into the target framebuffer `target` and true is returned.
  bool restore(const Camera& camera, GLuint target, const Mat4& viewProj, const glm::ivec4& viewport,
               std::uint64_t look, const std::vector<const DrawItem*>& still);
  // Keeps what `target` now holds (the still items drawn) as the picture for `camera`.
  void keep(const Camera& camera, GLuint target, int targetWidth, int targetHeight);

  // What else shapes and colours a camera's still items: the lights (null for a camera whose
  // flat colours ignore them), its background and far clip (the sky and the fog), the roundness.
  static std::uint64_t lookOf(const SceneLighting* lights, const Color& background, float farClip, int segments);

  static constexpr int kStillAfterFrames = 30;

 private:
  struct Track {
    Mat4 model{0};
    Color color;
    const void* mesh = nullptr;
    int stillFrames = 0;
    unsigned seen = 0;
    bool still = false;
  };
  struct Picture {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    std::uint64_t key = 0;
    bool valid = false;
  };

  std::uint64_t keyOf(const Mat4& viewProj, const glm::ivec4& viewport, std::uint64_t look,
                      const std::vector<const DrawItem*>& still) const;
  static void release(Picture& p);

  std::unordered_map<const MeshRenderer*, Track> tracks_;
  std::unordered_map<const Camera*, Picture> pictures_;
  unsigned frameNumber_ = 0;
  const Scene* trackedScene_ = nullptr;
  std::uint64_t pendingKey_ = 0;  // restore()'s key, for the keep() that follows a miss
  glm::ivec4 pendingViewport_{0};
};

}  // namespace wr
