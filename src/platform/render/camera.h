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

  void setTargetTexture(RenderTexture* t) { targetTexture = t; }
  void setReplacementShader(bool unlit) { replacementUnlit = unlit; }
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix(float aspect) const;
  static void describe(ComponentFields<Camera>& f);
};

}  // namespace wr
