#pragma once
// The three programs the 3D scene is drawn with: lit (the sun with its shadow maps, ambient light
// from the sky above and the ground below, and up to four point lights), unlit (a material's own choice, or a map camera's flat colours) and
// depth only (the shadow maps). Each object's model matrix, normal matrix and colour come per
// instance (attributes 3 to 10, see MeshBatcher). Needs a current GL ES 3 context.
#include <string>

#include <GLES3/gl3.h>

#include "platform/math.h"

namespace wr {

struct SceneLighting;

class ScenePrograms {
 public:
  // Texture units of the shadow maps the lit program samples (unit 0 is the material's).
  static constexpr int kStillShadowUnit = 1;
  static constexpr int kMovingShadowUnit = 2;

  ScenePrograms();
  ~ScenePrograms();
  ScenePrograms(const ScenePrograms&) = delete;
  ScenePrograms& operator=(const ScenePrograms&) = delete;

  // False when a program did not build; error() says why.
  bool ok() const { return depthOnly_ != 0; }
  const std::string& error() const { return error_; }

  // Each makes its program current with the view's matrix. The lit and unlit ones have a
  // texture switch (uUseTex) whose location goes with each batch drawn with them.
  void useLit(const Mat4& viewProj) const;
  void useUnlit(const Mat4& viewProj) const;
  void useDepthOnly(const Mat4& lightViewProj) const;
  GLuint lit() const { return lit_; }
  GLuint unlit() const { return unlit_; }
  GLuint depthOnly() const { return depthOnly_; }
  GLint litUseTex() const { return litLoc_.useTex; }
  GLint unlitUseTex() const { return unlitLoc_.useTex; }

  // The lit program's lights and shadow for the cameras that follow; `movingShadow` says
  // whether this frame's map of moving casters holds any.
  void setLighting(const SceneLighting& lighting, const Mat4& lightViewProj, bool shadowsOn, bool movingShadow) const;

  // Distance fading into `color` from `start` to `end` metres from the camera, in the lit and
  // unlit programs; an `end` at or before `start` turns it off.
  struct Fog {
    Vec3 cameraPos{0};
    Vec3 color{0};
    float start = 0, end = 0;
  };
  void setFog(const Fog& fog) const;

 private:
  GLuint lit_ = 0, unlit_ = 0, depthOnly_ = 0;
  std::string error_;
  struct FogLocations {
    GLint cameraPos, color, range;
  };
  struct {
    GLint viewProj, lightViewProj, tex, useTex, sunDir, sunColor, skyAmbient, groundAmbient, pointCount, pointPos,
        pointColor, pointRange, shadowTaps, shadowMap, movingShadowMap, movingShadow;
    FogLocations fog;
  } litLoc_{};
  struct {
    GLint viewProj, tex, useTex;
    FogLocations fog;
  } unlitLoc_{}, depthLoc_{};
};

}  // namespace wr
