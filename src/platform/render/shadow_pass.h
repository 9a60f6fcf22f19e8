#pragma once
// The sun's shadow in two depth maps of one projection, around the point the main camera looks
// at. Casters that have kept still for a while are drawn into the still map only when the
// shadowed box moves (it keeps to a grid of an eighth of its size, so a driving camera moves it
// a few times a second) or the set of still casters in it changes; the casters that moved
// lately are drawn into the moving map every frame. Needs a current GL ES 3 context.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <GLES3/gl3.h>

#include "platform/math.h"
#include "platform/render/draw_list.h"

namespace wr {

class Camera;
class MeshBatcher;
class Scene;
class ScenePrograms;
struct SceneLighting;

class ShadowPass {
 public:
  // The map's size in texels along each side, its edge filtering, and the casters' roundness.
  struct Settings {
    int mapSize;
    bool smooth;
    int segments;
  };
  // What a frame's pass drew.
  struct Drawn {
    int casters = 0;           // shadow meshes drawn
    bool stillMapDrawn = false;  // false: the last frame's still map was kept
  };

  ShadowPass();
  ~ShadowPass();
  ShadowPass(const ShadowPass&) = delete;
  ShadowPass& operator=(const ShadowPass&) = delete;

  // Draws this frame's maps for the camera the player looks through, from the frame's items.
  Drawn render(const Scene& scene, const Camera& camera, const SceneLighting& lighting,
               const std::vector<DrawItem>& items, const Settings& settings, const ScenePrograms& programs,
               MeshBatcher& batcher);
  // A frame without shadows: the moving map is not sampled.
  void skip() { movingShadows_ = false; }
  // Binds the maps to the lit program's shadow units (texture unit 0 is left active).
  void bindMaps() const;

  const Mat4& lightViewProj() const { return lightViewProj_; }
  bool movingShadows() const { return movingShadows_; }  // this frame's moving map has casters

 private:
  struct Map {
    GLuint fbo = 0, tex = 0;
    int size = 0;
  };
  struct StillKey {
    Vec3 sunDir{0};
    glm::ivec3 cell{0};
    float radius = 0;
    int size = 0;
    std::uint64_t casters = 0;  // the still casters in the box
    bool operator==(const StillKey&) const = default;
  };
  // How long a caster has kept its place.
  struct Track {
    Mat4 model{0};
    int stillFrames = 0;
    unsigned seen = 0;
  };
  static constexpr int kStillAfterFrames = 30;

  void ensureMap(Map& m, int size, int unit);
  // Sorts this frame's shadow casters into still and moving ones by how long each kept its place.
  void trackCasters(const Scene& scene, const std::vector<DrawItem>& items);
  void drawCasters(Map& m, std::vector<const DrawItem*>& casters, int segments, MeshBatcher& batcher, Drawn& drawn);

  Map stillMap_, movingMap_;
  Mat4 lightViewProj_{1};
  bool movingShadows_ = false;
  StillKey stillKey_;
  bool stillValid_ = false;
  // By renderer; entries of gone ones are dropped now and then.
  std::unordered_map<const MeshRenderer*, Track> tracks_;
  unsigned frameNumber_ = 0;
  const Scene* trackedScene_ = nullptr;
  std::vector<const DrawItem*> stillCasters_, movingCasters_;
};

}  // namespace wr
