/*
 * Makes a speed zone's limit settable from the scene by name.
 */
#include "traffic/max_speed_limiter.h"

namespace wr {

void MaxSpeedLimiter::describe(ComponentFields<MaxSpeedLimiter>& f) { f.field("maxSpeedLimit", &MaxSpeedLimiter::maxSpeedLimit); }

}  // namespace wr
