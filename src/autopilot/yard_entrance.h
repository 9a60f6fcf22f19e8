#pragma once
// The yard's entrance as the autopilot sees it: the gap between the two barriers either side of
// it, and the way into the yard, across the line of the barriers to the side where the race's
// zones lie. Found from where those stand in the scene, whichever way the yard faces.
#include "platform/math.h"

namespace wr {

struct YardEntrance {
  bool known = false;  // false: no barriers, or zones on their line; there is no entrance to keep to
  Vec3 middle{0};
  Vec3 inward{0, 0, 1};
  Vec3 across{1, 0, 0};  // along the line of the barriers

  static YardEntrance between(const Vec3& barrierLeft, const Vec3& barrierRight, const Vec3& zones);

  float depth(const Vec3& v) const { return glm::dot(v, inward); }  // the further into the yard, the larger
  float side(const Vec3& v) const { return glm::dot(v, across); }
  // Whether a vehicle at `p` is still `margin` metres or more short of the entrance.
  bool shortOf(const Vec3& p, float margin) const { return known && depth(p) <= depth(middle) - margin; }
  // For a vehicle at `p` on its way to a zone at `zone`: `aim`, kept to the gap between the
  // barriers and past them while the vehicle has not yet gone in; `aim` itself otherwise.
  Vec3 throughGap(const Vec3& p, const Vec3& zone, Vec3 aim) const;
};

}  // namespace wr
