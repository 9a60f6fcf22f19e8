// The seven rays of a traffic car, with the default geometry: origins 0.5 ahead of the pivot and
// 0.2 above it, 0.2 to either side; R1/L1 reach 2, R2/L2/F 3, R3/L3 0.75 at 150 degrees.
#include <string>
#include <vector>

#include "game/game_components.h"
#include "platform/physics/box_collider.h"
#include "support/engine_fixture.h"
#include "platform/physics/physics_world.h"
#include "traffic/car_prop_engine.h"

namespace wr::test {
namespace {

// Places boxes around a traffic car, casts its sensor rays by hand and checks what they leave
// behind: avoiding, isBraking and targetSteerAngle. The helpers turn a ray and a distance into a
// Block, and SensorScene builds those blocks and the car into a scene of their own. Blocks are
// given in world space, so they line up with the ray origins only while the car stands unturned at
// the scene's origin.
struct Block {
  Vec3 at;
  Vec3 size;
  // An untagged block counts as an obstacle; the cases below use "Circuit" and "Terrain" for hits
  // that are treated differently.
  std::string tag = "Untagged";
  float yaw = 0;
};

// The right origin is (0.2, 0.2, 0.5), the left (-0.2, 0.2, 0.5); a block of 0.2 across at
// x = 0.25 is in front of the right origin only, one of 0.6 across at x = -0.2 of the left only
// (also when turned by 30 degrees, which tilts its face's normal).
Block rightAhead(float distance, std::string tag = "Untagged") { return {{0.25f, 0.2f, 0.5f + distance + 0.1f}, {0.2f, 0.6f, 0.2f}, std::move(tag)}; }
// The box is 0.1 deep, so adding half of that puts its near face at `distance`: for 1.5 the centre
// is at z = 2.05 and the face at z = 2. It spans x from -0.5 to 0.1 and so stays clear of the
// right origin.
Block leftAhead(float distance, std::string tag = "Untagged", float yaw = 0) {
  return {{-0.2f, 0.2f, 0.5f + distance + 0.05f}, {0.6f, 0.6f, 0.1f}, std::move(tag), yaw};
}
// A small block on a ray from an origin, `distance` along the direction turned by `degrees`.
Block onRay(bool right, float degrees, float distance, std::string tag = "Untagged") {
  const Vec3 origin(right ? 0.2f : -0.2f, 0.2f, 0.5f);
  // Positive degrees turn to the right: 30 gives (0.5, 0, 0.87), so rays on the left need negative
  // ones. The box itself is not turned, which brings its face slightly nearer than `distance` on a
  // slanted ray.
  const Vec3 dir = math::angleAxis(degrees, math::kUp) * math::kForward;
  return {origin + dir * (distance + 0.05f), {0.1f, 0.6f, 0.1f}, std::move(tag)};
}

struct SensorScene {
  EngineFixture fx;
  CarPropEngine* car = nullptr;

  explicit SensorScene(const std::vector<Block>& blocks, float angle = 30) {
    registerGameComponents();
    Scene& scene = fx.emptyScene("Race");
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      SceneObject& o = scene.createObject("Block" + std::to_string(i));
      o.setTag(blocks[i].tag);
      o.transform().setPosition(blocks[i].at);
      o.transform().setEulerAngles({0, blocks[i].yaw, 0});
      o.addComponent<BoxCollider>().size = blocks[i].size;
    }
    SceneObject& o = scene.createObject("Car");
    car = &o.addComponent<CarPropEngine>();
    car->frontSensorAngle = angle;
    fx.frames(1);  // begin: the layer mask now lets every layer through
    // Fast enough for a near hit to brake. Set after the frame, so that nothing run during it can
    // change the value.
    car->currentSpeed = 20;
  }
  void sense() { car->Sensors(); }
};

}  // namespace

TEST(CarSensors, TheRaysSteerAndBrakeAsTheirHitsSay) {
  struct Case {
    const char* what;
    std::vector<Block> blocks;
    bool avoiding;
    float target;  // checked only while avoiding
    bool braking;
    float angle = 30;
  };
  // The distances sit on either side of a limit: 1.5 is within R1's reach but too far to brake,
  // 0.9 brakes, 2.2 is out of reach, and 2.5 is left to a ray that reaches 3. A negative steer is
  // to the left. A yaw of 30 turns the face normal (0, 0, -1) into (-0.5, 0, -0.87), hence the
  // negative x in F's case.
  const Case cases[] = {
      {"nothing in sight", {}, false, 0, false},
      {"R1 at 1.5: steer left, no braking (1.5 is not below 1)", {rightAhead(1.5f)}, true, -22.5f, false},
      {"R1 at 0.9 also brakes", {rightAhead(0.9f)}, true, -22.5f, true},
      {"R1 misses at 2.2 and R2 points 30 degrees off", {rightAhead(2.2f)}, false, 0, false},
      {"R2 at 0.5 brakes", {onRay(true, 30, 0.5f)}, true, -22.5f, true},
      {"only R3 sees it, within 1: steer away, never brake", {onRay(true, 150, 0.4f)}, true, -22.5f, false},
      {"only L3 sees it: steer right, never brake", {onRay(false, -150, 0.4f)}, true, 22.5f, false},
      {"L2 alone steers right", {onRay(false, -30, 2)}, true, 22.5f, false},
      {"R1 hits the road volume: R2's obstacle is never cast for",
       {rightAhead(1, "Circuit"), onRay(true, 30, 2)}, false, 0, false},
      {"R2's obstacle without the road volume in front", {onRay(true, 30, 2)}, true, -22.5f, false},
      {"R1 and L2 obstacles cancel out: straight ahead", {rightAhead(1.5f), onRay(false, -30, 2)}, true, 0, false},
      {"L1's obstacle is also F's: F's face normal (z only) gives +0.5", {rightAhead(1.5f), leftAhead(1.5f)}, true, 22.5f, false},
      {"F's normal with a negative x gives -0.5 whatever the sides said", {leftAhead(2.5f, "Untagged", 30)}, true, -22.5f, false},
      {"F's normal with a positive x gives +0.5", {leftAhead(2.5f, "Untagged", -30)}, true, 22.5f, false},
      {"F's obstacle within 1 brakes", {leftAhead(0.8f)}, true, 22.5f, true},
      {"terrain on L2 clears R1's avoidance", {rightAhead(1.5f), onRay(false, -30, 2, "Terrain")}, false, 0, false},
      {"terrain straight ahead of the left origin ends the call", {rightAhead(0.5f), leftAhead(2.5f, "Terrain")}, false, 0, true},
      {"a road volume ahead of F changes nothing", {rightAhead(1.5f), leftAhead(2.5f, "Circuit")}, true, -22.5f, false},
      {"angle 0: R2 looks straight ahead and reaches 3", {rightAhead(2.5f)}, true, -22.5f, false, 0},
      {"angle 0: neither wide ray looks backwards any more", {onRay(true, 150, 0.4f), onRay(false, -150, 0.4f)}, false, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SensorScene s(c.blocks, c.angle);
    // No case expects 99, so finding it again shows that Sensors left the steer alone.
    s.car->targetSteerAngle = 99;
    s.sense();
    EXPECT_EQ(s.car->avoiding, c.avoiding);
    EXPECT_EQ(s.car->isBraking, c.braking);
    if (c.avoiding) EXPECT_FLOAT_EQ(s.car->targetSteerAngle, c.target);
    else EXPECT_EQ(s.car->targetSteerAngle, 99) << "the steer is left to the waypoint";
  }
}

TEST(CarSensors, NoRayBrakesWhileReversingOrAtTenOrSlower) {
  struct Case {
    float speed;
    bool backwards;
    bool braking;
  };
  // 10 and 10.01 pin the limit as a strict one, and 20 in reverse shows that direction alone
  // prevents braking. The block is near enough to brake in each case.
  for (const Case c : {Case{10, false, false}, Case{10.01f, false, true}, Case{20, true, false}, Case{0, false, false}}) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << (c.backwards ? " reversing" : ""));
    SensorScene s({rightAhead(0.5f)});
    s.car->currentSpeed = c.speed;
    s.car->isDrivingBackwards = c.backwards;
    s.sense();
    EXPECT_TRUE(s.car->avoiding);
    EXPECT_EQ(s.car->isBraking, c.braking);
  }
}

TEST(CarSensors, WhileAvoidingTheWaypointIsIgnoredAndEachCallStartsAfresh) {
  SensorScene s({rightAhead(1.5f), onRay(false, -30, 2)});
  CarPropEngine& car = *s.car;
  SceneObject& path = s.fx.engine().activeScene()->createObject("Path");
  SceneObject& node = s.fx.engine().activeScene()->createObject("N0", &path);
  node.transform().setPosition({20, 0, 5});  // well to the right
  // One waypoint will do, as no further frame runs and the test calls both steps itself. It lies
  // about 76 degrees to the right, so a steer of 0 cannot have come from it.
  car.nodes = {&node.transform()};
  s.sense();
  // Has to follow Sensors, whose avoiding flag decides whether the waypoint may set the steer.
  car.ApplySteer();
  EXPECT_FLOAT_EQ(car.targetSteerAngle, 0) << "obstacles on both sides hold the wheels straight";

  // The obstacles gone, the next call clears the flags and the waypoint steers again.
  for (SceneObject* o : s.fx.engine().activeScene()->allObjects())
    if (o->name().rfind("Block", 0) == 0) o->setActive(false);
  // Raised by hand, because neither block was near enough to brake; the false below must come from
  // the second Sensors call.
  car.isBraking = true;
  s.sense();
  car.ApplySteer();
  EXPECT_FALSE(car.avoiding);
  EXPECT_FALSE(car.isBraking);
  // The rays steer by 22.5 at most in the first test, so an angle above 40 has to be the
  // waypoint's.
  EXPECT_GT(car.targetSteerAngle, 40);
}

TEST(CarSensors, LayersNamedInTheMaskAreNotSeen) {
  registerGameComponents();
  EngineFixture fx;
  Scene& scene = fx.emptyScene("Race");
  SceneObject& zone = scene.createObject("Zone");
  zone.setLayer(kRayIgnoredLayer);
  // The same place and size as rightAhead(0.9f), which R1 sees in the first test, so distance is
  // no reason for a miss.
  zone.transform().setPosition({0.25f, 0.2f, 1.5f});
  auto& box = zone.addComponent<BoxCollider>();
  box.size = {0.2f, 0.6f, 0.2f};
  box.isTrigger = true;
  auto& car = scene.createObject("Car").addComponent<CarPropEngine>();
  // Bit n stands for layer n. It has to be set before the frame, in which begin prepares the mask
  // for the rays.
  car.layerMask = 1u << kRayIgnoredLayer;
  fx.frames(1);
  car.Sensors();
  EXPECT_FALSE(car.avoiding);
  zone.setLayer(0);
  car.Sensors();
  EXPECT_TRUE(car.avoiding) << "the same trigger on another layer is an obstacle";
}

}  // namespace wr::test
