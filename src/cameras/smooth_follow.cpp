#include "cameras/smooth_follow.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace wr {
namespace {

// The sight line starts this far above the target's pivot, in the middle of the vehicle's body,
// so that a road barrier between the two counts even though the roof shows over it.
constexpr float kSightLift = 1;
// The camera's own size: it stays this far in front of what it would hit, and the sight line
// is a bundle of rays this far apart, so that a thin post does not slip between them.
constexpr float kCameraRadius = 0.4f;
// Never closer to the target than this along the sight line, whatever is in the way.
constexpr float kNearest = 2;
// How fast a pulled-in camera goes back out once the way is clear: a share of the way per
// second, and at least a walking pace so that it arrives.
constexpr float kReturnRate = 2;
constexpr float kReturnSpeed = 1.5f;
// Heights over its usual place that the camera may climb to see over a barrier, lowest first;
// it climbs briskly and settles back slowly, in metres per second.
constexpr float kRises[] = {0, 2, 4};
constexpr float kRiseSpeed = 6;
constexpr float kSinkSpeed = 1.5f;
// Pieces the sight line may pass through before it gives up and counts as clear.
constexpr int kMaxSkips = 8;

Transform* findTarget(Scene& scene) {
  SceneObject* o = scene.findWithTag("Target");
  return o ? &o->transform() : nullptr;
}

bool isWithin(const Transform* t, const Transform* ancestor) {
  for (; t; t = t->parent())
    if (t == ancestor) return true;
  return false;
}

}  // namespace

void SmoothFollow::begin() {
  target = findTarget(scene());
  // The chase view means normal speed; without a target the scale is left to the race.
  if (target) engine().setTimeScale(1);
}

float SmoothFollow::turnDamping(float dt) {
  const Vec3 now = target->position();
  float speed = slowTurnSpeed;  // unknown until a second frame: no faster turn
  if (RigidBody* body = target->object().getComponent<RigidBody>()) {
    Vec3 v = body->velocity();
    v.y = 0;
    speed = glm::length(v);
  } else if (lastTarget_ == target && dt > 0) {
    Vec3 step = now - lastTargetPosition_;
    step.y = 0;
    speed = glm::length(step) / dt;
  }
  lastTarget_ = target;
  lastTargetPosition_ = now;
  const float slowness = slowTurnSpeed > 0 ? 1 - math::clamp01(speed / slowTurnSpeed) : 0;
  return rotationDamping + (slowRotationDamping - rotationDamping) * slowness;
}

bool SmoothFollow::seesThrough(const Collider& collider) const {
  // Moving things (the vehicle itself, traffic, the dumper) pass; so does the ground under it.
  if (collider.attachedRigidbody() || isWithin(&collider.transform(), target)) return true;
  const std::string& tag = collider.tag();
  return tag == "Terrain" || tag == "Circuit";
}

float SmoothFollow::clearDistance(const Vec3& from, const Vec3& to, float length) const {
  const Vec3 direction = (to - from) / length;
  const PhysicsWorld& world = PhysicsWorld::of(scene());
  Vec3 side = glm::cross(direction, math::kUp);
  side = glm::length(side) > 1e-4f ? glm::normalize(side) : math::kRight;
  const Vec3 up = glm::cross(side, direction);
  const Vec3 offsets[] = {Vec3(0), side * kCameraRadius, -side * kCameraRadius, up * kCameraRadius,
                          -up * kCameraRadius};
  float clear = length;
  for (const Vec3& offset : offsets) {
    Vec3 origin = from + offset;
    float travelled = 0;
    for (int skip = 0; skip < kMaxSkips && travelled < clear; ++skip) {
      RaycastHit hit;
      if (!world.raycast(origin, direction, hit, clear - travelled, ~0u, QueryTriggers::Ignore)) break;
      if (!hit.collider || !seesThrough(*hit.collider)) {
        clear = travelled + hit.distance;
        break;
      }
      // Go on from just inside what the line passes through (a ray does not see the collider
      // it starts in).
      constexpr float kStep = 0.01f;
      travelled += hit.distance + kStep;
      origin = hit.point + direction * kStep;
    }
  }
  return clear;
}

void SmoothFollow::lateTick() {
  if (!target) target = findTarget(scene());
  if (!target) return;

  const float dt = time().deltaTime;
  const float wantedAngle = target->eulerAngles().y;
  const float wantedHeight = target->position().y + height;
  float currentAngle = transform().eulerAngles().y;
  float currentHeight = transform().position().y;
  if (avoidObstacles && following_) {
    // A camera that climbed over a barrier or came in front of a wall stands elsewhere: ease
    // from the place it would have had.
    currentAngle = followAngle_;
    currentHeight = followHeight_;
  }

  // The short way round: from 5 to 355 degrees is -10, not +350.
  currentAngle = math::lerpAngle(currentAngle, wantedAngle, turnDamping(dt) * dt);
  currentHeight = math::lerp(currentHeight, wantedHeight, heightDamping * dt);

  const Vec3 behind = math::angleAxis(currentAngle, math::kUp) * math::kForward;
  Vec3 position = target->position() - behind * distance;
  position.y = currentHeight;

  if (avoidObstacles) {
    const Vec3 eye = target->position() + Vec3(0, kSightLift, 0);
    // Over a barrier if a little height clears the view, as the lowest rise that does; in front
    // of anything taller.
    float wantedRise = 0;
    for (float rise : kRises) {
      const Vec3 place = position + Vec3(0, rise, 0);
      const float length = glm::length(place - eye);
      if (clearDistance(eye, place, length + kCameraRadius) >= length + kCameraRadius) {
        wantedRise = rise;
        break;
      }
    }
    if (!following_) {
      rise_ = wantedRise;
    } else {
      const float rate = wantedRise > rise_ ? kRiseSpeed : -kSinkSpeed;
      rise_ = wantedRise > rise_ ? std::min(wantedRise, rise_ + rate * dt) : std::max(wantedRise, rise_ + rate * dt);
    }
    position.y += rise_;

    const float length = glm::length(position - eye);
    if (length > kNearest) {
      const float clear = clearDistance(eye, position, length + kCameraRadius) - kCameraRadius;
      const float needed = length - std::clamp(clear, kNearest, length);
      if (!following_ || needed >= pull_) {
        pull_ = needed;  // in at once: the vehicle must not vanish behind a wall
      } else {
        const float out = std::max((pull_ - needed) * kReturnRate, kReturnSpeed) * dt;
        pull_ = std::max(needed, pull_ - out);
      }
      if (pull_ > 0) {
        // In along the ground but at the same height: in front of the wall, looking down on the
        // vehicle, rather than low over its back.
        const Vec3 from = target->position();
        const float share = (length - pull_) / length;
        position = Vec3(from.x + (position.x - from.x) * share, position.y, from.z + (position.z - from.z) * share);
      }
    }
    following_ = true;
    followAngle_ = currentAngle;
    followHeight_ = currentHeight;
  }

  transform().setPosition(position);
  transform().lookAt(*target);
}

void SmoothFollow::describe(ComponentFields<SmoothFollow>& f) {
  f.field("avoidObstacles", &SmoothFollow::avoidObstacles)
      .field("slowRotationDamping", &SmoothFollow::slowRotationDamping)
      .field("slowTurnSpeed", &SmoothFollow::slowTurnSpeed);
  f.inspect("target", &SmoothFollow::target)
      .inspect("distance", &SmoothFollow::distance)
      .inspect("height", &SmoothFollow::height);
}

}  // namespace wr
