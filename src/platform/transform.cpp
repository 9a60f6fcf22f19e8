#include "platform/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene.h"
#include "platform/scene_object.h"

namespace wr {

Transform* Transform::parent() const {
  SceneObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

Vec3 Transform::position() const {
  if (!(kept_ & kPosition)) {
    const Transform* p = parent();
    position_ = p ? p->transformPoint(localPosition_) : localPosition_;
    kept_ |= kPosition;
  }
  return position_;
}

Quat Transform::rotation() const {
  if (!(kept_ & kRotation)) {
    const Transform* p = parent();
    rotation_ = p ? p->rotation() * localRotation_ : localRotation_;
    kept_ |= kRotation;
  }
  return rotation_;
}

Vec3 Transform::lossyScale() const {
  if (!(kept_ & kScale)) {
    const Transform* p = parent();
    scale_ = p ? p->lossyScale() * localScale_ : localScale_;
    kept_ |= kScale;
  }
  return scale_;
}

void Transform::forgetWorld(bool force) {
  if (kept_ == 0 && !force) return;
  kept_ = 0;
  for (SceneObject* child : owner_.children()) child->transform().forgetWorld(force);
}

void Transform::listPoseChange() {
  poseListed_ = true;
  owner_.scene().poseMoved(*this);
}

void Transform::setPosition(const Vec3& world) {
  const Transform* p = parent();
  localPosition_ = p ? p->inverseTransformPoint(world) : world;
  poseChanged();
}

void Transform::setRotation(const Quat& world) {
  const Transform* p = parent();
  localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
  poseChanged();
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
  // Either order works: both setters depend on the parent's pose alone, not on each other's
  // result.
  setPosition(p);
  setRotation(q);
}

Mat4 Transform::localToWorldMatrix() const {
  if (!(kept_ & kMatrix)) {
    Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1), localScale_);
    const Transform* p = parent();
    matrix_ = p ? p->localToWorldMatrix() * local : local;
    kept_ |= kMatrix;
  }
  return matrix_;
}

Mat4 Transform::worldToLocalMatrix() const {
  if (!(kept_ & kInverse)) {
    inverse_ = glm::inverse(localToWorldMatrix());
    kept_ |= kInverse;
  }
  return inverse_;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
  return Vec3(localToWorldMatrix() * Vec4(local, 1));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
  return Vec3(worldToLocalMatrix() * Vec4(world, 1));
}

void Transform::lookAt(const Vec3& worldPoint, const Vec3& up) {
  const Vec3 dir = worldPoint - position();
  // A target at the object's own position gives no direction, so the rotation stays as it is.
  if (glm::length(dir) < math::kEpsilon) return;
  setRotation(math::lookRotation(dir, up));
}

void Transform::rotate(const Vec3& eulerDegrees, Space space) {
  const Quat q = math::euler(eulerDegrees);
  if (space == Space::Self) {
    localRotation_ = glm::normalize(localRotation_ * q);
    poseChanged();
  } else {
    setRotation(q * rotation());
  }
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
  const Quat q = math::angleAxis(degrees, axis);
  if (space == Space::Self) {
    localRotation_ = glm::normalize(localRotation_ * q);
    poseChanged();
  } else {
    setRotation(q * rotation());
  }
}

void Transform::translate(const Vec3& delta, Space space) {
  // A Self delta is rotated but not scaled, so its length is in world units.
  setPosition(position() + (space == Space::Self ? transformDirection(delta) : delta));
}

}  // namespace wr
