#include "race/site_speed_limit.h"

#include <algorithm>
#include <cmath>

namespace wr {

float SiteSpeedLimit::at(float distance) {
  // The speed from which a steady kEaseDeceleration just reaches the site pace at kSiteRadius.
  const float beyond = std::max(0.0f, distance - kSiteRadius);
  return std::sqrt(kSitePace * kSitePace + 2 * kEaseDeceleration * beyond);
}

}  // namespace wr
