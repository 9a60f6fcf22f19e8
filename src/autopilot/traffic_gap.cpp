#include "autopilot/traffic_gap.h"

#include <algorithm>
#include <cmath>

namespace wr {

namespace {
constexpr float kSeenWithin = 40;    // metres: cars further off do not matter yet
constexpr float kLane = 2.4f;        // metres either side of the vehicle's line that are in its way
constexpr float kGap = 8;            // metres kept between the middles of two vehicles in a queue
constexpr float kBraking = 4;        // m/s^2 planned for, well inside what every vehicle brakes
constexpr float kCrossMiss = 3.5f;   // metres: paths that come closer than this cross
constexpr float kLookAhead = 3;      // seconds of both paths looked at
constexpr float kMoving = 1.5f;      // m/s: a slower car is standing, not crossing
constexpr float kHolding = 5;        // m/s: a car at a give-way line this slow stops there in time
}  // namespace

TrafficGap TrafficGap::of(const Vec3& p, const Vec3& forward, float speed, const std::vector<TrafficCarSeen>& cars,
                          bool ignoreAhead) {
  TrafficGap gap;
  const Vec3 right{forward.z, 0, -forward.x};
  const Vec3 own = forward * speed;
  for (const TrafficCarSeen& car : cars) {
    Vec3 r = car.position - p, v = car.velocity;
    r.y = v.y = 0;
    if (glm::length(r) > kSeenWithin) continue;
    const float ahead = glm::dot(r, forward), side = glm::dot(r, right);
    if (!ignoreAhead && ahead > 0 && std::abs(side) < kLane) {
      const float along = std::max(0.0f, glm::dot(v, forward));
      gap.speed = std::min(gap.speed, along + std::sqrt(2 * kBraking * std::max(0.0f, ahead - kGap)));
      gap.behindCar = true;
    }
    const float carSpeed = glm::length(v);
    if (carSpeed < kMoving || glm::dot(v / carSpeed, forward) > 0.7f) continue;
    if (car.atGiveWayLine && carSpeed < kHolding) continue;
    // Where the two paths come closest within the next seconds, both keeping their speeds; a
    // meeting that the car reaches behind the vehicle is no crossing in front of it.
    const Vec3 rel = v - own;
    const float relSq = glm::dot(rel, rel);
    if (relSq < 1e-4f) continue;
    const float t = std::clamp(-glm::dot(r, rel) / relSq, 0.0f, kLookAhead);
    if (t > 0 && glm::length(r + rel * t) < kCrossMiss && glm::dot(r + v * t, forward) > -2) {
      gap.speed = 0;
      gap.crossingCar = true;
    }
  }
  return gap;
}

}  // namespace wr
