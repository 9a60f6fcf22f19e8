#pragma once
// The chase camera: trails the object tagged "Target" at a fixed horizontal distance, eases
// towards its heading and height, and looks at it. In the game's scenes it also keeps the
// vehicle in view: it climbs over a barrier or comes in front of a wall or building that would
// stand between the two, and swings round faster while the vehicle manoeuvres slowly.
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

  void begin() override;
  void lateTick() override;
  Transform* followed() const { return target; }
  static void describe(ComponentFields<SmoothFollow>& f);

 private:
  // The rate of turn for the target's current speed.
  float turnDamping(float dt);
  // Distance from `from` towards `to` that stays clear of scenery, or `length` if clear.
  float clearDistance(const Vec3& from, const Vec3& to, float length) const;
  bool seesThrough(const Collider& collider) const;

  Transform* target = nullptr;  // the object tagged "Target"
  float distance = 17;          // world units behind the target, horizontally
  float height = 5;             // world units above the target
  float heightDamping = 1;      // per second
  float rotationDamping = 4;    // per second

  // Heading and height of the unobstructed place, which a pulled-in camera no longer shows.
  bool following_ = false;
  float followAngle_ = 0;
  float followHeight_ = 0;
  float rise_ = 0;  // how far above its usual place the camera climbs to see over a barrier
  float pull_ = 0;  // how far in along the sight line the camera stands
  Transform* lastTarget_ = nullptr;
  Vec3 lastTargetPosition_{0};
};

}  // namespace wr
