// The autopilot's judgement of the traffic round it: a queue behind a car in its way, a stop
// short of a car about to cross, and no heed of cars that neither block nor cross its path.
#include <gtest/gtest.h>

#include <vector>

#include "autopilot/traffic_gap.h"

namespace wr::test {
namespace {

TEST(TrafficGap, QueuesBehindACarInItsWayAndStopsForOneAboutToCross) {
  // The vehicle at the origin heads north (+Z) at 10 m/s.
  struct Case {
    const char* what;
    TrafficCarSeen car;
    float atMost, atLeast;  // m/s the traffic allows
    bool behindCar;
    bool crossingCar = false;
  };
  const Case cases[] = {
      {"nothing near", {{0, 0, 60}, {0, 0, 0}}, 1e9f, 1e9f, false},
      {"a car standing in the way close ahead: stop", {{0, 0, 7}, {0, 0, 0}}, 0, 0, true},
      {"a car standing in the way 26 m ahead: slow enough to stop behind it", {{0, 0, 26}, {0, 0, 0}}, 12.1f, 11.9f, true},
      {"a car ahead going our way at 8 m/s, at the gap: its speed", {{0.5f, 0, 8}, {0, 0, 8}}, 8, 8, true},
      {"a car in the other lane coming the other way", {{3.5f, 0, 20}, {0, 0, -12}}, 1e9f, 1e9f, false},
      {"a car behind", {{0, 0, -10}, {0, 0, 10}}, 1e9f, 1e9f, false},
      {"a car from the right that reaches our path as we do", {{15, 0, 15}, {-10, 0, 0}}, 0, 0, false, true},
      {"a car from the right that passes long before we get there", {{-3, 0, 25}, {-10, 0, 0}}, 1e9f, 1e9f, false},
      {"a car crossing far beyond the seconds looked at", {{30, 0, 40}, {-5, 0, 0}}, 1e9f, 1e9f, false},
      {"a slow car from the right that would meet us", {{8, 0, 20}, {-4, 0, 0}}, 0, 0, false, true},
      {"the same car slowing at its give-way line: it lets us by", {{8, 0, 20}, {-4, 0, 0}, true}, 1e9f, 1e9f, false},
      {"a fast car at a give-way line, too fast to stop there", {{20, 0, 20}, {-10, 0, 0}, true}, 0, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TrafficGap gap = TrafficGap::of({0, 0, 0}, {0, 0, 1}, 10, {c.car});
    EXPECT_LE(gap.speed, c.atMost);
    EXPECT_GE(gap.speed, c.atLeast);
    EXPECT_EQ(gap.behindCar, c.behindCar);
    EXPECT_EQ(gap.crossingCar, c.crossingCar);
  }
}

TEST(TrafficGap, PushingOnIgnoresTheCarAheadButStillStopsForCrossingTraffic) {
  const std::vector<TrafficCarSeen> ahead = {{{0, 0, 7}, {0, 0, 0}}};
  EXPECT_GT(TrafficGap::of({0, 0, 0}, {0, 0, 1}, 0, ahead, true).speed, 100);
  const std::vector<TrafficCarSeen> crossing = {{{15, 0, 15}, {-10, 0, 0}}};
  EXPECT_EQ(TrafficGap::of({0, 0, 0}, {0, 0, 1}, 10, crossing, true).speed, 0);
}

}  // namespace
}  // namespace wr::test
