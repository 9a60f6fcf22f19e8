#include "traffic/traffic_keep_out.h"

namespace wr {

void TrafficKeepOut::describe(ComponentFields<TrafficKeepOut>&) {}

}  // namespace wr
