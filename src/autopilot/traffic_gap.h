#pragma once
// How fast the autopilot may drive for the traffic round it, as a driver judges it from what
// the cars are doing: behind a car in its way it keeps a gap and at most the car's own speed
// along its way plus what it can brake away in the room left; short of a car about to cross its
// path in the next seconds it stops, unless the car is slowing at a give-way line, where it lets
// the vehicle by. Cars going its own way only ever queue ahead of it.
#include <vector>

#include "platform/math.h"

namespace wr {

struct TrafficCarSeen {
  Vec3 position{0};
  Vec3 velocity{0};  // m/s
  bool atGiveWayLine = false;  // it holds there for a vehicle that crosses in front of it
};

struct TrafficGap {
  float speed = 1e9f;      // m/s the traffic allows; very large when nothing holds the vehicle
  bool behindCar = false;  // a car in its way ahead decided (or shares) the limit
  bool crossingCar = false;  // a car about to cross its path stops it

  // `forward` is the vehicle's flat heading, `speed` its signed speed along it (m/s). With
  // `ignoreAhead`, cars in the way ahead are not waited for (the vehicle pushes on).
  static TrafficGap of(const Vec3& position, const Vec3& forward, float speed, const std::vector<TrafficCarSeen>& cars,
                       bool ignoreAhead = false);
};

}  // namespace wr
