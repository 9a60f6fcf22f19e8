#include "cameras/player_route.h"

#include <algorithm>
#include <cmath>

#include "platform/scene.h"

namespace wr {

namespace {
constexpr float kArrived = 4;    // metres short of the route's end at which it hands over to the zone
constexpr float kLookOver = 45;  // metres of route ahead whose turns set the speed
float flatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
float headingOf(const Vec3& from, const Vec3& to) { return std::atan2(to.x - from.x, to.z - from.z) * math::kRadToDeg; }
}  // namespace

void PlayerRoute::follow(const SceneObject* route) {
  forget();
  if (!route) return;
  for (const SceneObject* w : route->children()) {
    const Vec3 p = w->transform().position();
    along_.push_back(points_.empty() ? 0 : along_.back() + flatDistance(points_.back(), p));
    points_.push_back(p);
  }
  if (points_.size() < 2) forget();
}

float PlayerRoute::alongOf(const Vec3& p) const {
  // The nearest stretch among those around the last known place, so that a road passing close
  // by later on the route (or earlier) is not taken for this one.
  float best = 1e9f, bestAlong = progress_;
  for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
    if (along_[i + 1] < progress_ - 20 || along_[i] > progress_ + 40) continue;
    const Vec3 a = points_[i], b = points_[i + 1];
    const Vec2 ab{b.x - a.x, b.z - a.z}, ap{p.x - a.x, p.z - a.z};
    const float l2 = glm::dot(ab, ab);
    const float t = l2 > 0 ? std::clamp(glm::dot(ap, ab) / l2, 0.0f, 1.0f) : 0.0f;
    const float d = glm::length(ap - ab * t);
    if (d < best) {
      best = d;
      bestAlong = along_[i] + t * (along_[i + 1] - along_[i]);
    }
  }
  return bestAlong;
}

bool PlayerRoute::leads(const Vec3& p) {
  if (points_.empty()) return false;
  progress_ = std::max(progress_, alongOf(p));
  return progress_ < along_.back() - kArrived;
}

Vec3 PlayerRoute::at(float along) const {
  along = std::clamp(along, 0.0f, along_.back());
  for (std::size_t i = 0; i + 1 < points_.size(); ++i)
    if (along <= along_[i + 1] || i + 2 == points_.size()) {
      const float l = along_[i + 1] - along_[i];
      return points_[i] + (points_[i + 1] - points_[i]) * (l > 0 ? (along - along_[i]) / l : 0.0f);
    }
  return points_.back();
}

Vec3 PlayerRoute::aim(const Vec3& p, float ahead) const {
  Vec3 target = at(alongOf(p) + ahead);
  target.y = p.y;
  return target;
}

float PlayerRoute::safeSpeed(float braking) const {
  float speed = 1e9f;
  for (std::size_t i = 1; i + 1 < points_.size(); ++i) {
    const float to = along_[i] - progress_;
    if (to < -6 || to > kLookOver) continue;
    // The turn at a waypoint, over the route a few metres either side of it.
    const Vec3 before = at(along_[i] - 6), after = at(along_[i] + 6);
    float turn = std::abs(headingOf(before, points_[i]) - headingOf(points_[i], after));
    if (turn > 180) turn = 360 - turn;
    const float allowed = turn > 60 ? 6.5f : turn > 30 ? 9.0f : turn > 12 ? 14.0f : 1e9f;
    speed = std::min(speed, std::sqrt(allowed * allowed + 2 * braking * std::max(0.0f, to)));
  }
  return speed;
}

}  // namespace wr
