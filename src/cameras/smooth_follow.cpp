#include "cameras/smooth_follow.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace wr {
namespace {

// The sight line starts this far above the target's pivot, in the middle of the vehicle's body.
// A wall or building that stands higher than this between the vehicle and the camera's place
// keeps the camera on the vehicle's side of it: it does not look over the site's walls from
// outside. Anything lower (a road barrier, a crate) it looks over.
constexpr float kSightLift = 1;
// The camera's own size: it stays this far in front of what it would hit, and the sight line
// is a bundle of rays this far apart, so that a thin post does not slip between them.
constexpr float kCameraRadius = 0.4f;
// Something that only hides the vehicle (no wall between the two) brings the camera no nearer
// than this, horizontally; a wall brings it as near as it must.
constexpr float kNearest = 2;
// However near a wall or a body stands, the camera keeps this far from the vehicle's middle so
// that it still has a direction to look in.
constexpr float kClosest = 0.3f;
// How fast a pulled-in camera goes back out once the way is clear: a share of the way per
// second, and at least a walking pace so that it arrives.
constexpr float kReturnRate = 2;
constexpr float kReturnSpeed = 1.5f;
// Backing up faster than this (5.4 km/h) for this long turns the camera to look back; driving
// forward as fast for as long turns it behind again. A roll back after a bump or a stop, or a
// short shunt, is over before that and leaves the camera where it is.
constexpr float kLookSpeed = 1.5f;
constexpr float kLookDelay = 0.5f;
// The half turn round the target takes this long, easing in and out.
constexpr float kSwingTime = 0.7f;
// Pieces a ray may pass through before it gives up and counts as clear.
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

Vec3 flat(Vec3 v) {
  v.y = 0;
  return v;
}

}  // namespace

void SmoothFollow::begin() {
  target = findTarget(scene());
  // The chase view means normal speed; without a target the scale is left to the race.
  if (target) engine().setTimeScale(1);
}

SmoothFollow::Motion SmoothFollow::measureMotion(float dt) {
  const Vec3 now = target->position();
  Motion m{slowTurnSpeed, 0};  // unknown until a second frame: no faster turn, no look back
  bool known = false;
  Vec3 velocity{0};
  if (RigidBody* body = target->object().getComponent<RigidBody>()) {
    velocity = flat(body->velocity());
    known = true;
  } else if (lastTarget_ == target && dt > 0) {
    velocity = flat(now - lastTargetPosition_) / dt;
    known = true;
  }
  lastTarget_ = target;
  lastTargetPosition_ = now;
  if (!known) return m;
  m.speed = glm::length(velocity);
  const Vec3 heading = flat(target->forward());
  if (glm::length(heading) > 1e-4f) m.forwardSpeed = glm::dot(velocity, glm::normalize(heading));
  return m;
}

float SmoothFollow::turnDamping(float speed) const {
  const float slowness = slowTurnSpeed > 0 ? 1 - math::clamp01(speed / slowTurnSpeed) : 0;
  return rotationDamping + (slowRotationDamping - rotationDamping) * slowness;
}

void SmoothFollow::updateLookBack(float forwardSpeed, float dt) {
  const bool against = lookingBack_ ? forwardSpeed > kLookSpeed : forwardSpeed < -kLookSpeed;
  lookTimer_ = against ? lookTimer_ + dt : 0;
  if (lookTimer_ >= kLookDelay) {
    lookingBack_ = !lookingBack_;
    lookTimer_ = 0;
  }
  const float step = dt / kSwingTime;
  swing_ = lookingBack_ ? std::min(1.0f, swing_ + step) : std::max(0.0f, swing_ - step);
}

bool SmoothFollow::seesThrough(const Collider& collider) const {
  // Moving things (the vehicle itself, traffic, the dumper) do not pull the camera in by passing
  // through the view (a body around the camera's place is checked apart); nor does the ground.
  if (collider.attachedRigidbody() || isWithin(&collider.transform(), target)) return true;
  const std::string& tag = collider.tag();
  return tag == "Terrain" || tag == "Circuit";
}

float SmoothFollow::clearAlongRay(const Vec3& from, const Vec3& direction, float length, bool solidsCount,
                                  bool bodiesCount) const {
  const PhysicsWorld& world = PhysicsWorld::of(scene());
  // Go on from just inside what the line passes through (a ray does not see the collider it
  // starts in).
  constexpr float kStep = 0.01f;
  // Moving bodies, and where the ray went in; fixed arrays, as a race frame allocates nothing.
  std::array<std::pair<const Collider*, float>, kMaxSkips> entered{};
  int enteredCount = 0;
  float clear = length;
  Vec3 origin = from;
  float travelled = 0;
  for (int skip = 0; skip < kMaxSkips && travelled < clear; ++skip) {
    RaycastHit hit;
    if (!world.raycast(origin, direction, hit, clear - travelled, ~0u, QueryTriggers::Ignore)) break;
    const Collider* c = hit.collider;
    if (!c || !seesThrough(*c)) {
      if (solidsCount) {
        clear = travelled + hit.distance;
        break;
      }
    } else if (bodiesCount && c->attachedRigidbody() && !isWithin(&c->transform(), target)) {
      entered[enteredCount++] = {c, travelled + hit.distance};
    }
    travelled += hit.distance + kStep;
    origin = hit.point + direction * kStep;
  }
  if (enteredCount == 0) return clear;

  // Back from the far end: a body the ray went into and does not come out of before that end
  // holds it, and the camera must stay in front of the body.
  std::array<const Collider*, kMaxSkips> left{};
  int leftCount = 0;
  origin = from + direction * clear;
  travelled = 0;
  for (int skip = 0; skip < kMaxSkips && travelled < clear; ++skip) {
    RaycastHit hit;
    if (!world.raycast(origin, -direction, hit, clear - travelled, ~0u, QueryTriggers::Ignore)) break;
    left[leftCount++] = hit.collider;
    travelled += hit.distance + kStep;
    origin = hit.point - direction * kStep;
  }
  float held = clear;
  for (int i = 0; i < enteredCount; ++i)
    if (std::find(left.begin(), left.begin() + leftCount, entered[i].first) == left.begin() + leftCount)
      held = std::min(held, entered[i].second);
  return held;
}

float SmoothFollow::clearDistance(const Vec3& from, const Vec3& to, float length, bool solidsCount,
                                  bool bodiesCount) const {
  const Vec3 direction = (to - from) / length;
  Vec3 side = glm::cross(direction, math::kUp);
  side = glm::length(side) > 1e-4f ? glm::normalize(side) : math::kRight;
  const Vec3 up = glm::cross(side, direction);
  const Vec3 offsets[] = {Vec3(0), side * kCameraRadius, -side * kCameraRadius, up * kCameraRadius,
                          -up * kCameraRadius};
  float clear = length;
  for (const Vec3& offset : offsets)
    clear = std::min(clear, clearAlongRay(from + offset, direction, clear, solidsCount, bodiesCount));
  return clear;
}

Vec3 SmoothFollow::keptInView(const Vec3& wanted, float dt) {
  const Vec3 pivot = target->position();
  const Vec3 eye = pivot + Vec3(0, kSightLift, 0);
  const Vec3 out = flat(wanted - pivot);
  const float far = glm::length(out);
  if (far < kClosest) return wanted;
  const Vec3 outward = out / far;

  // Walls: level with the vehicle's middle, out to above the camera's place.
  const float wallReach =
      clearDistance(eye, eye + outward * far, far + kCameraRadius, true, false) - kCameraRadius;
  // Whatever else would hide the vehicle from the camera's place, or hold the camera.
  const float line = glm::length(wanted - eye);
  const float sightClear = clearDistance(eye, wanted, line + kCameraRadius, true, true) - kCameraRadius;
  const float sightReach = far * std::clamp(sightClear / line, 0.0f, 1.0f);
  const float allowed = std::clamp(std::min(wallReach, std::max(sightReach, kNearest)), kClosest, far);

  if (!following_ || allowed <= reach_) {
    reach_ = allowed;  // in at once: the vehicle must not vanish behind a wall
  } else {
    const float step = std::max((allowed - reach_) * kReturnRate, kReturnSpeed) * dt;
    reach_ = std::min(allowed, reach_ + step);
  }
  // In along the ground but at the same height: in front of the wall, looking down on the
  // vehicle, rather than low over its back.
  Vec3 place = pivot + outward * reach_;
  place.y = wanted.y;

  // Last, the straight way from the vehicle to that place: nothing solid on it and no body
  // around its end, or the camera stands short of them on it.
  const float toPlace = glm::length(place - eye);
  const float placeClear = clearDistance(eye, place, toPlace + kCameraRadius, true, true) - kCameraRadius;
  if (placeClear < toPlace) place = eye + (place - eye) * (std::max(placeClear, kClosest) / toPlace);
  return place;
}

void SmoothFollow::lateTick() {
  if (!target) target = findTarget(scene());
  if (!target) return;

  const float dt = time().deltaTime;
  const Motion motion = measureMotion(dt);
  if (!following_) {
    // From where the camera stands: its own heading and height.
    followAngle_ = transform().eulerAngles().y;
    followHeight_ = transform().position().y;
  }
  updateLookBack(motion.forwardSpeed, dt);

  // The short way round: from 5 to 355 degrees is -10, not +350.
  followAngle_ = math::lerpAngle(followAngle_, target->eulerAngles().y, turnDamping(motion.speed) * dt);
  followHeight_ = math::lerp(followHeight_, target->position().y + height, heightDamping * dt);

  // Looking back is the same place turned half way round the target, eased in and out.
  const float turn = swing_ * swing_ * (3 - 2 * swing_) * 180;
  const Vec3 behind = math::angleAxis(followAngle_ + turn, math::kUp) * math::kForward;
  Vec3 position = target->position() - behind * distance;
  position.y = followHeight_;
  if (avoidObstacles) position = keptInView(position, dt);
  following_ = true;

  transform().setPosition(position);
  // Ahead along the way the camera looks, which turns with the camera, not with the target, so the
  // view never swings faster than the camera does.
  transform().lookAt(target->position() + behind * lookAhead);
}

void SmoothFollow::describe(ComponentFields<SmoothFollow>& f) {
  f.field("avoidObstacles", &SmoothFollow::avoidObstacles)
      .field("slowRotationDamping", &SmoothFollow::slowRotationDamping)
      .field("slowTurnSpeed", &SmoothFollow::slowTurnSpeed)
      .field("lookAhead", &SmoothFollow::lookAhead);
  f.inspect("target", &SmoothFollow::target)
      .inspect("distance", &SmoothFollow::distance)
      .inspect("height", &SmoothFollow::height)
      .inspect("lookingBack", &SmoothFollow::lookingBack_);
}

}  // namespace wr
