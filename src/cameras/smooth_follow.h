#pragma once
// The chase camera: trails the object tagged "Target" at a fixed horizontal distance, eases
// towards its heading and height, and looks at it. While the target backs up for a moment it
// swings round in front of it and looks back; once the target drives on it swings behind again.
// In the game's scenes it also keeps the vehicle in view and itself out of the scenery: it never
// stands beyond a wall or building taller than the vehicle's middle, comes in front of anything
// that would hide the vehicle, never stands inside a moving body such as the dumper, and swings
// round faster while the vehicle manoeuvres slowly.
#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/math.h"

namespace wr {

class Collider;

class SmoothFollow : public Component {
 public:
  // Off, the camera keeps its place behind the target whatever stands in between.
  bool avoidObstacles = false;
  // Rate of approach to the target's heading with the target at rest, per second; it falls to
  // rotationDamping as the target reaches slowTurnSpeed. At rotationDamping, speed does not
  // matter.
  float slowRotationDamping = 4;
  float slowTurnSpeed = 8;  // metres per second
  // The camera looks at a point this far ahead of the target along its heading (and as far behind
  // it while looking back), so the target sits low in the picture and the road it is about to
  // take fills the rest.
  float lookAhead = 0;

  void begin() override;
  void lateTick() override;
  Transform* followed() const { return target; }
  // Whether the camera has turned (or is turning) to look back over a reversing target.
  bool looksBack() const { return lookingBack_; }
  static void describe(ComponentFields<SmoothFollow>& f);

 private:
  struct Motion {
    float speed = 0;         // horizontal, metres per second
    float forwardSpeed = 0;  // along the target's heading; below 0 while it backs up
  };
  Motion measureMotion(float dt);
  // The rate of turn for the target's current speed.
  float turnDamping(float speed) const;
  // Turns the look back on or off once the target has backed up or driven on long enough.
  void updateLookBack(float forwardSpeed, float dt);
  // The place at `wanted`, or nearer the target where the scenery asks for it.
  Vec3 keptInView(const Vec3& wanted, float dt);
  // Distance from `from` towards `to` (`length` apart) that stays clear: up to the first solid
  // in the way or, when `bodiesCount`, the nearest moving body that holds `to`; `length` if clear.
  float clearDistance(const Vec3& from, const Vec3& to, float length, bool solidsCount, bool bodiesCount) const;
  float clearAlongRay(const Vec3& from, const Vec3& direction, float length, bool solidsCount,
                      bool bodiesCount) const;
  bool seesThrough(const Collider& collider) const;

  Transform* target = nullptr;  // the object tagged "Target"
  float distance = 17;          // world units behind the target, horizontally
  float height = 5;             // world units above the target
  float heightDamping = 1;      // per second
  float rotationDamping = 4;    // per second

  // The eased heading and height of the place behind the target, which a camera that looks back
  // or was pulled in no longer shows.
  bool following_ = false;
  float followAngle_ = 0;
  float followHeight_ = 0;
  float reach_ = 0;  // how far out from the target, horizontally, the camera may stand
  bool lookingBack_ = false;
  float lookTimer_ = 0;  // how long the target has moved against the way the camera looks
  float swing_ = 0;      // 0 behind the target, 1 in front of it looking back
  Transform* lastTarget_ = nullptr;
  Vec3 lastTargetPosition_{0};
};

}  // namespace wr
