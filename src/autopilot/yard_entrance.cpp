#include "autopilot/yard_entrance.h"

#include <algorithm>

namespace wr {

YardEntrance YardEntrance::between(const Vec3& barrierLeft, const Vec3& barrierRight, const Vec3& zones) {
  YardEntrance yard;
  Vec3 line = barrierRight - barrierLeft;
  line.y = 0;
  const float length = glm::length(line);
  if (length < 1e-4f) return yard;
  line /= length;
  yard.middle = 0.5f * (barrierLeft + barrierRight);
  yard.inward = Vec3{-line.z, 0, line.x};
  const float ahead = yard.depth(zones) - yard.depth(yard.middle);
  if (ahead == 0) return yard;
  if (ahead < 0) yard.inward = -yard.inward;
  yard.across = Vec3{yard.inward.z, 0, -yard.inward.x};
  yard.known = true;
  return yard;
}

Vec3 YardEntrance::throughGap(const Vec3& p, const Vec3& zone, Vec3 aim) const {
  if (!known) return aim;
  // Written as depth and side so that a yard along an axis gives exactly the sums of that axis.
  const float gateDepth = depth(middle), gateSide = side(middle);
  if (depth(p) < gateDepth + 2 && depth(zone) > gateDepth) {
    const float y = aim.y;
    const float s = std::clamp(side(aim), gateSide - 3.5f, gateSide + 3.5f);
    const float d = std::max(depth(aim), gateDepth + 6);
    aim = across * s + inward * d;
    aim.y = y;
  }
  return aim;
}

}  // namespace wr
