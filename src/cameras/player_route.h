#pragma once
// The player's way from the start to the yard: the waypoints of the level's "PlayerRoute" (made
// by the level tool along the lanes a driver keeps to, through the junctions where it turns), a
// point ahead on them to steer for and the speed the turns ahead allow. The direction marker
// points along it and the autopilot drives it; a level without one leaves both heading straight
// for the zone.
#include <vector>

#include "platform/math.h"

namespace wr {

class SceneObject;

class PlayerRoute {
 public:
  // The waypoints under `route` in their order; none without one.
  void follow(const SceneObject* route);
  void forget() { *this = PlayerRoute{}; }
  // Whether there is a route and the vehicle at `p` has not yet come to its end.
  bool leads(const Vec3& p);
  // The point `ahead` metres further along the route than the vehicle at `p`.
  Vec3 aim(const Vec3& p, float ahead) const;
  // The speed (metres a second) at which the turns on the next stretch of the route can be
  // taken, braking at `braking` metres a second squared from where the vehicle is.
  float safeSpeed(float braking) const;

 private:
  // How far along the route a point is, near the stretch the vehicle was last on.
  float alongOf(const Vec3& p) const;
  Vec3 at(float along) const;

  std::vector<Vec3> points_;
  std::vector<float> along_;  // metres from the first waypoint to each
  float progress_ = 0;        // metres along the route where the vehicle was last seen
};

}  // namespace wr
