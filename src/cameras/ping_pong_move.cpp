#include "cameras/ping_pong_move.h"

#include <cmath>

#include "platform/engine.h"

namespace wr {

void PingPongMove::begin() {
  const Vec3 p = transform().position();
  const Vec3 d = desiredPos - p;
  center = p + d / 2.0f;
  // With desiredPos at the start there is no direction to swing along: the object stays where
  // it is rather than taking a made-up axis (or NaN from normalising a zero vector).
  direction = math::normalizeOrZero(d);
}

void PingPongMove::frameTick() {
  transform().setPosition(center + static_cast<float>(std::sin(2.0 * time().time)) * direction);
}

void PingPongMove::describe(ComponentFields<PingPongMove>& f) {
  f.field("desiredPos", &PingPongMove::desiredPos)
      .inspect("center", &PingPongMove::center)
      .inspect("direction", &PingPongMove::direction);
}

}  // namespace wr
