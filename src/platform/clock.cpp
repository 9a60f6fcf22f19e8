#include "platform/clock.h"

namespace wr {

double RealClock::nextFrameSeconds() {
  const auto now = std::chrono::steady_clock::now();
  if (!started_) {
    started_ = true;
    last_ = now;
    return 0;
  }
  const double dt = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  return dt * rate_;
}

}  // namespace wr
