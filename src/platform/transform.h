#pragma once
// Position, rotation and scale of a scene object, relative to its parent. World values are
// computed from the parent chain when first asked for and kept until the local pose of this
// transform or of one above it changes (or it is re-parented): a change forgets the kept values
// of its whole subtree. Kept values are the same numbers the chain would give, computed the
// same way, so keeping them never changes a result. A transform whose pose something watches (the
// physics world, for one that a fixed collider stands on or below) puts itself once on its
// scene's list of moved poses when its local pose changes, so the watcher looks only at those.
#include "platform/math.h"

namespace wr {

class SceneObject;

enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return owner_; }
  Transform* parent() const;

  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    poseChanged();
  }
  void setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    poseChanged();
  }
  void setLocalScale(const Vec3& s) {
    localScale_ = s;
    poseChanged();
  }
  Vec3 localEulerAngles() const { return math::eulerAngles(localRotation_); }
  void setLocalEulerAngles(const Vec3& e) { setLocalRotation(math::euler(e)); }

  Vec3 position() const;
  Quat rotation() const;
  void setPosition(const Vec3& world);
  void setRotation(const Quat& world);
  void setPositionAndRotation(const Vec3& p, const Quat& q);
  Vec3 eulerAngles() const { return math::eulerAngles(rotation()); }
  void setEulerAngles(const Vec3& e) { setRotation(math::euler(e)); }
  // Product of the scales up the chain (ignores skew from rotated, non-uniform parents).
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * math::kForward; }
  Vec3 up() const { return rotation() * math::kUp; }
  Vec3 right() const { return rotation() * math::kRight; }

  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

  // Turns the object so that its forward axis points at `worldPoint`, its up axis towards `up`.
  void lookAt(const Vec3& worldPoint, const Vec3& up = math::kUp);
  void lookAt(const Transform& target, const Vec3& up = math::kUp) { lookAt(target.position(), up); }
  // Rotates by Euler angles in degrees, about the object's own axes or the world's.
  void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  void translate(const Vec3& delta, Space space = Space::Self);

  // From now on, changes of the local pose (or of the parent: a re-parent sets it) are listed in
  // the scene's movedPoses(). For the physics world; it never stops.
  void watchPose() { poseWatched_ = true; }
  // The watcher took this transform off the scene's list: its next change lists it again.
  void poseSeen() { poseListed_ = false; }
  // The object was moved under another parent: the world values kept below it are stale.
  void parentChanged() { forgetWorld(true); }

 private:
  void poseChanged() {
    if (poseWatched_ && !poseListed_) listPoseChange();
    forgetWorld(false);
  }
  void listPoseChange();
  // Drops the kept world values here and below. A transform keeps a value only while its parent
  // keeps one, so a subtree whose top keeps none keeps none anywhere: unless forced, the walk
  // stops there.
  void forgetWorld(bool force);

  // Which world values are kept (bits of Kept).
  enum Kept : unsigned char { kMatrix = 1, kInverse = 2, kPosition = 4, kRotation = 8, kScale = 16 };

  SceneObject& owner_;
  bool poseWatched_ = false;
  bool poseListed_ = false;
  mutable unsigned char kept_ = 0;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  mutable Mat4 matrix_{1};
  mutable Mat4 inverse_{1};
  mutable Vec3 position_{0};
  mutable Quat rotation_{1, 0, 0, 0};
  mutable Vec3 scale_{1};
};

}  // namespace wr
