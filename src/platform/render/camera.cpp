#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/component_registry.h"
#include "platform/transform.h"

namespace wr {

Mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  const Mat4 camToWorld = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  // The flip is applied after the inverse: a point 5 units ahead has z = 5 in camera space and
  // leaves with z = -5.
  return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(camToWorld);
}

Mat4 Camera::projectionMatrix(float aspect) const {
  const float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
  const float nearZ = std::max(nearClip, 1e-3f);
  // Keeps far beyond near, since the projection divides by their difference.
  const float farZ = std::max(farClip, nearZ * 1.001f);
  return glm::perspective(glm::radians(fov), aspect > 0 ? aspect : 1.0f, nearZ, farZ);
}

void Camera::pixelViewport(int targetWidth, int targetHeight, int& x, int& y, int& w, int& h) const {
  const float x0 = std::clamp(viewport.x, 0.0f, 1.0f), y0 = std::clamp(viewport.y, 0.0f, 1.0f);
  const float x1 = std::clamp(viewport.x + viewport.z, 0.0f, 1.0f), y1 = std::clamp(viewport.y + viewport.w, 0.0f, 1.0f);
  // Edges are rounded, not sizes, so adjoining viewports meet exactly: 101 pixels split at 0.5
  // give 0 to 51 and 51 to 101.
  x = static_cast<int>(std::lround(x0 * targetWidth));
  y = static_cast<int>(std::lround(y0 * targetHeight));
  w = static_cast<int>(std::lround(x1 * targetWidth)) - x;
  h = static_cast<int>(std::lround(y1 * targetHeight)) - y;
}

void Camera::describe(ComponentFields<Camera>& f) {
  f.field("fieldOfView", &Camera::fieldOfView);
  f.field("nearClip", &Camera::nearClip);
  f.field("farClip", &Camera::farClip);
  f.field("depth", &Camera::depth);
  f.field("backgroundColor", &Camera::backgroundColor);
  f.field("viewport", &Camera::viewport);
  f.field("targetTexture", &Camera::targetTexture);
  f.field("replacementUnlit", &Camera::replacementUnlit);
  f.field("sky", &Camera::sky);
}

}  // namespace wr
