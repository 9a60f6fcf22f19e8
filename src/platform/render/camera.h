#pragma once
// A perspective camera. Every enabled camera on an active object renders, in order of `depth`
// (higher on top); one with a target texture renders into it instead of the screen.
#include "platform/component.h"
#include "platform/math.h"
#include "platform/render/texture.h"

namespace wr {

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  float depth = 0;
  Color backgroundColor{0.53f, 0.72f, 0.9f, 1};
  Vec4 viewport{0, 0, 1, 1};  // x, y, width, height as fractions of the screen
  RenderTexture* targetTexture = nullptr;
  // Draw every object with one unlit shader instead of its own material.
  bool replacementUnlit = false;
  // A sky instead of the plain background: a gradient of the background colour from a pale
  // horizon to a deeper zenith, with the sun's glow; the distance fades into the horizon's haze
  // from a third of the far clip on, so that nothing is seen to be cut off there.
  bool sky = false;

  void setTargetTexture(RenderTexture* t) { targetTexture = t; }
  void setReplacementShader(bool unlit) { replacementUnlit = unlit; }
  // World to view space. The view looks down -Z (OpenGL's convention); the flip from the
  // game's +Z-forward world is folded in here, so nothing else has to know about it.
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix(float aspect) const;
  // The screen pixel rectangle of `viewport` for a target of that size (x, y from bottom left).
  void pixelViewport(int targetWidth, int targetHeight, int& x, int& y, int& w, int& h) const;
  static void describe(ComponentFields<Camera>& f);
};

// [x, y, z, w] in scene files (camera viewports).
template <> struct FieldCodec<Vec4> {
  static void read(const nlohmann::json& j, Vec4& v, LoadContext& ctx) { detail::readFloats<4>(j, &v.x, ctx); }
  static nlohmann::json write(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }
};

}  // namespace wr
