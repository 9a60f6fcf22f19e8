// Six traffic cars of the three templates for five minutes on a stadium loop built like a level:
// a road sheet tagged "Circuit" over "Terrain" ground, barriers along the straights, a brake zone
// over each curve.
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/physics/rigid_body.h"
#include "traffic/traffic_fixture.h"

namespace wr::test {
namespace {

// Generates a closed circuit as scene text, lets traffic cars drive it on the simulated clock and
// checks how they fare. centreLine is the one source of geometry: the road sheet, the waypoints
// and the starting places all sample it by arc length, so they agree with each other. stadium
// joins these into one scene, which both tests load; the first then inspects every car after each
// step, while the second compares the final states of two separate runs.
constexpr float kStraight = 100, kRadius = 30, kHalfWidth = 5;

// The centre line at arc length s (anticlockwise seen from above, starting at the bottom of the
// right straight) and its direction.
void centreLine(float s, Vec3& at, Vec3& dir) {
  // A curve is about 94.2 long and a lap about 388.5.
  const float curve = math::kPi * kRadius, lap = 2 * kStraight + 2 * curve;
  // The inner fmod keeps the sign of s, so a lap is added and folded again: -10 becomes 378.5,
  // while a positive s loses the extra lap.
  s = std::fmod(std::fmod(s, lap) + lap, lap);
  if (s < kStraight) {
    at = {kRadius, 0, -kStraight / 2 + s};
    dir = {0, 0, 1};
  } else if (s < kStraight + curve) {
    // The angle runs from 0 to pi, from (30, 0, 50) with direction (0, 0, 1) to (-30, 0, 50) with
    // (0, 0, -1), so position and direction join both straights without a jump.
    const float a = (s - kStraight) / kRadius;
    at = {kRadius * std::cos(a), 0, kStraight / 2 + kRadius * std::sin(a)};
    dir = {-std::sin(a), 0, std::cos(a)};
  } else if (s < 2 * kStraight + curve) {
    at = {-kRadius, 0, kStraight / 2 - (s - kStraight - curve)};
    dir = {0, 0, -1};
  } else {
    const float a = (s - 2 * kStraight - curve) / kRadius;
    at = {-kRadius * std::cos(a), 0, -kStraight / 2 - kRadius * std::sin(a)};
    dir = {std::sin(a), 0, -std::cos(a)};
  }
}

// Has to equal the lap that centreLine works out for itself; otherwise samples spread over a lap
// would leave a gap or an overlap where it closes.
float lapLength() { return 2 * kStraight + 2 * math::kPi * kRadius; }

std::string stadium(int cars, int nodes) {
  std::vector<std::string> objects = {groundObject("Terrain")};
  // The road: one sheet of triangles the cars' shells cut through.
  std::string vertices, triangles;
  const int slices = 64;
  for (int i = 0; i < slices; ++i) {
    Vec3 at, dir;
    centreLine(lapLength() * i / slices, at, dir);
    // Points to the right of travel, which is outwards on this anticlockwise loop. Each slice
    // therefore adds its outer vertex at an even index and its inner one at the odd index after
    // it.
    const Vec3 side(dir.z, 0, -dir.x);
    vertices += (i ? ", " : "") + vec(at + side * kHalfWidth + Vec3(0, 0.3f, 0)) + ", " + vec(at - side * kHalfWidth + Vec3(0, 0.3f, 0));
    // The modulo joins the last slice to the first: for i = 63 the corners are 126, 127, 0 and 1.
    const int a = 2 * i, b = 2 * i + 1, c = (2 * i + 2) % (2 * slices), d = (2 * i + 3) % (2 * slices);
    triangles += (i ? ", " : "") + std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(c) + ", " +
                 std::to_string(b) + ", " + std::to_string(d) + ", " + std::to_string(c);
  }
  objects.push_back(R"({"name": "Road", "tag": "Circuit", "components": [{"type": "MeshCollider", "isTrigger": true, "vertices": [)" +
                    vertices + R"(], "triangles": [)" + triangles + "]}]}");
  // The barriers stand at x = 36.5 and -36.5, on the outer side only; the near face is 1.25 beyond
  // the road's edge.
  for (float x : {kRadius + kHalfWidth + 1.5f, -kRadius - kHalfWidth - 1.5f})
    objects.push_back(R"({"name": "Barrier", "tag": "CircuitBarrier", "position": [)" + std::to_string(x) +
                      R"(, 0.6, 0], "components": [{"type": "BoxCollider", "size": [0.5, 1.2, 100]}]})");
  // Each curve is one brake zone, from a little before it to its end.
  for (float z : {kStraight / 2 + kRadius / 2 - 4, -kStraight / 2 - kRadius / 2 + 4})
    objects.push_back(R"({"name": "Zone", "tag": "BrakeZone", "layer": 2, "position": [0, 1, )" + std::to_string(z) +
                      R"(], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [80, 2, )" + std::to_string(kRadius + 8) +
                      R"(]}, {"type": "MaxSpeedLimiter", "maxSpeedLimit": 35}]})");
  std::vector<Vec3> points;
  for (int i = 0; i < nodes; ++i) {
    Vec3 at, dir;
    centreLine(lapLength() * i / nodes, at, dir);
    points.push_back(at);
  }
  objects.push_back(pathObject("Path", points));
  const char* templates[] = {"prefabs/traffic_car.json", "prefabs/traffic_van.json", "prefabs/traffic_pickup.json"};
  for (int i = 0; i < cars; ++i) {
    // The 0.3 shifts the cars along the lap; they stay evenly spaced, about 65 apart for six.
    const float s = lapLength() * (i + 0.3f) / cars;
    Vec3 at, dir;
    centreLine(s, at, dir);
    // The first waypoint ahead of the car, so that it need not turn back. With 6 cars and 20
    // nodes, car 1 starts 4.33 nodes round and heads for node 5; past the last node the modulo
    // gives 0.
    const int next = (static_cast<int>(s / lapLength() * nodes) + 1) % nodes;
    objects.push_back(carObject("Car" + std::to_string(i), at + Vec3(0, 0.5f, 0), std::atan2(dir.x, dir.z) * math::kRadToDeg, "Path",
                                "\"currentNode\": " + std::to_string(next), templates[i % 3]));
  }
  return sceneText("Race", objects);
}

}  // namespace

TEST(TrafficLoop, EveryCarGoesRoundForFiveMinutesOnTheRoadWithoutFallingOrFlipping) {
  constexpr int kCars = 6, kNodes = 20;
  TrafficFixture t;
  int reverses = 0, countdowns = 0, respawns = 0;
  // Added before the scene loads, so that its first lines count too. These totals are only
  // printed, never checked.
  t.engine().log().addSink([&](const LogLine& l) {
    reverses += l.text == "Contra la barrera";
    countdowns += l.text == "begin respawning...";
    respawns += l.text.rfind("respawned! at ", 0) == 0;
  });
  t.fx.sceneFromText(stadium(kCars, kNodes), "stadium.json");
  std::vector<CarPropEngine*> cars;
  for (int i = 0; i < kCars; ++i) cars.push_back(&t.car("Car" + std::to_string(i)));
  // -1 matches no node, so the first step cannot count as a lap.
  std::vector<int> laps(kCars, 0), last(kCars, -1), upsideDown(kCars, 0), worstUpsideDown(kCars, 0);
  int offRoad = 0;
  // 15000 steps of 0.02 s.
  const int steps = 5 * 60 * 50;
  for (int step = 0; step < steps; ++step) {
    t.steps(1);
    for (int i = 0; i < kCars; ++i) {
      const CarPropEngine& c = *cars[i];
      const Vec3 p = c.transform().position();
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "car " << i << " at step " << step;
      ASSERT_GT(p.y, -1) << "car " << i << " below the ground at step " << step;
      offRoad += c.circuitOut;
      // Counts steps in a row and starts again once the car is upright, so a brief roll is
      // tolerated; the longest run is what gets judged.
      upsideDown[i] = c.transform().up().y < 0 ? upsideDown[i] + 1 : 0;
      worstUpsideDown[i] = std::max(worstUpsideDown[i], upsideDown[i]);
      // Needs the node of the step before, so it comes ahead of the update of `last`. The first
      // count may be a part lap, since cars start all round the loop.
      if (last[i] == kNodes - 1 && c.currentNode == 0) ++laps[i];
      last[i] = c.currentNode;
    }
  }
  for (int i = 0; i < kCars; ++i) {
    EXPECT_GE(laps[i], 1) << "car " << i;
    EXPECT_LT(worstUpsideDown[i], 50 * 10) << "car " << i << " upside down for over ten seconds";
  }
  // The cast prevents an integer division, which would give 0 for any share below one.
  EXPECT_LT(static_cast<double>(offRoad) / (kCars * steps), 0.1) << "the cars keep to the road";
  const double carMinutes = kCars * 5.0;
  std::printf("laps:");
  for (int l : laps) std::printf(" %d", l);
  std::printf("\nper car-minute: %.2f barrier reverses, %.2f respawn countdowns, %.2f respawns; %.1f%% of the time off the road\n",
              reverses / carMinutes, countdowns / carMinutes, respawns / carMinutes, 100.0 * offRoad / (kCars * steps));
}

}  // namespace wr::test

namespace wr::test {

// Each run builds its own engine and scene, so nothing carries over. The floats are compared
// exactly, without a tolerance, after 2000 steps or 40 simulated seconds; a NaN would fail as
// well, since it never equals itself.
TEST(TrafficLoop, TheSameSceneRunsTheSameTwice) {
  auto run = [] {
    TrafficFixture t;
    t.fx.sceneFromText(stadium(6, 20), "stadium.json");
    t.steps(50 * 40);
    std::vector<float> state;
    for (int i = 0; i < 6; ++i) {
      const CarPropEngine& c = t.car("Car" + std::to_string(i));
      const Vec3 p = c.transform().position();
      state.insert(state.end(), {p.x, p.y, p.z, c.currentSpeed, static_cast<float>(c.currentNode), c.maxSpeed});
    }
    return state;
  };
  EXPECT_EQ(run(), run());
}

}  // namespace wr::test
