// The chase camera: the short way round, the fixed distance, the eased height and heading, the
// time scale it resets when it finds its target, the look back while the target reverses, and
// in the game's scenes the vehicle kept in view: on its side of walls behind and beside it, out
// of the dumper, over low barriers, back out when clear, and a quicker swing while manoeuvring
// slowly.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "cameras/smooth_follow.h"
#include "platform/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

struct Chase {
  test::EngineFixture fx;
  SceneObject* target = nullptr;
  SceneObject* camera = nullptr;
  SmoothFollow* follow = nullptr;
  explicit Chase(float targetHeading, float cameraHeading, bool avoidObstacles = false) {
    Scene& scene = fx.emptyScene();
    target = &scene.createObject("Truck");
    target->setTag("Target");
    target->transform().setPosition({10, 2, 30});
    target->transform().setEulerAngles({0, targetHeading, 0});
    camera = &scene.createObject("Camera");
    // Behind the target along its own heading, looking at it.
    const Vec3 back = math::angleAxis(cameraHeading, math::kUp) * math::kForward;
    camera->transform().setPosition(target->transform().position() - back * 17.0f + Vec3(0, 1, 0));
    camera->transform().setEulerAngles({0, cameraHeading, 0});
    follow = &camera->addComponent<SmoothFollow>();
    follow->avoidObstacles = avoidObstacles;
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) fx.engine().frame(1.0 / 60);
  }
  // A static box (a wall across the line behind a target facing +z, unless placed otherwise).
  SceneObject& box(const Vec3& position, const Vec3& size, const char* tag = "", bool trigger = false,
                   bool moving = false, SceneObject* parent = nullptr) {
    SceneObject& o = fx.engine().activeScene()->createObject("Box", parent);
    o.setTag(tag);
    o.transform().setPosition(position);
    if (moving) o.addComponent<RigidBody>().setUseGravity(false);
    auto& c = o.addComponent<BoxCollider>();
    c.isTrigger = trigger;
    c.setSize(size);
    return o;
  }
  // Whether the camera sees the target's roof without a solid in between.
  bool seesTarget() {
    const Vec3 from = camera->transform().position();
    const Vec3 to = target->transform().position() + Vec3(0, 1, 0);
    return !PhysicsWorld::of(*fx.engine().activeScene())
                .raycast(from, glm::normalize(to - from), glm::length(to - from), ~0u, QueryTriggers::Ignore);
  }
  float heading() const { return camera->transform().eulerAngles().y; }
  float horizontalDistance() const {
    Vec3 d = target->transform().position() - camera->transform().position();
    d.y = 0;
    return glm::length(d);
  }
};

TEST(SmoothFollow, TurnsTheShortWayFrom5To355Degrees) {
  Chase c(355, 5);
  const double dt = 1.0 / 60;
  c.fx.engine().frame(dt);
  // The first frame turns by -10 x 4 x dt, not +350 x 4 x dt.
  EXPECT_NEAR(math::deltaAngle(5, c.heading()), -10 * 4 * dt, 1e-2);
}

TEST(SmoothFollow, KeepsItsDistanceAndSettlesOnTheTargetsHeightAndHeading) {
  Chase c(120, 60);
  for (int i = 0; i < 600; ++i) {
    c.fx.engine().frame(1.0 / 60);
    ASSERT_NEAR(c.horizontalDistance(), 17, 1e-3) << "frame " << i;
  }
  EXPECT_NEAR(c.heading(), 120, 0.5);
  EXPECT_NEAR(c.camera->transform().position().y, 2 + 5, 0.05);
  // It looks at the target.
  const Vec3 toTarget = glm::normalize(c.target->transform().position() - c.camera->transform().position());
  EXPECT_NEAR(math::angle(c.camera->transform().forward(), toTarget), 0, 0.1);
}

TEST(SmoothFollow, LooksAheadOfTheTargetTheWayItLooksAndBackOverItWhileLookingBack) {
  for (bool backing : {false, true}) {
    SCOPED_TRACE(backing ? "backing up" : "settled behind");
    Chase c(120, 120);
    c.follow->lookAhead = 7;
    if (backing) {
      const Vec3 back = math::angleAxis(120.0f, math::kUp) * math::kForward * -3.0f;
      for (int i = 0; i < 180; ++i) {
        c.target->transform().translate(back / 60.0f, Space::World);
        c.run(1);
      }
      ASSERT_TRUE(c.follow->looksBack());
    } else {
      c.run(60);
    }
    // Seen from the camera, the point it looks at lies 7 m beyond the target, on the far side.
    Vec3 beyond = c.target->transform().position() - c.camera->transform().position();
    beyond.y = 0;
    const Vec3 looked = c.target->transform().position() + glm::normalize(beyond) * 7.0f;
    const Vec3 toLooked = glm::normalize(looked - c.camera->transform().position());
    EXPECT_NEAR(math::angle(c.camera->transform().forward(), toLooked), 0, 0.5);
    EXPECT_NEAR(c.horizontalDistance(), 17, 1e-3);
  }
}

TEST(SmoothFollow, FollowsATargetThatMoves) {
  Chase c(0, 0);
  for (int i = 0; i < 120; ++i) {
    c.target->transform().translate({0, 0, 0.2f}, Space::World);
    c.fx.engine().frame(1.0 / 60);
  }
  EXPECT_NEAR(c.horizontalDistance(), 17, 1e-3);
  EXPECT_LT(c.camera->transform().position().z, c.target->transform().position().z);
}

TEST(SmoothFollow, ResetsTheTimeScaleAtBeginOnlyWhenItFindsItsTarget) {
  for (bool withTarget : {true, false}) {
    test::EngineFixture fx;
    Scene& scene = fx.emptyScene();
    if (withTarget) scene.createObject("Truck").setTag("Target");
    fx.engine().setTimeScale(0.02f);
    auto& follow = scene.createObject("Camera").addComponent<SmoothFollow>();
    fx.frames(2);
    EXPECT_FLOAT_EQ(fx.engine().time().timeScale, withTarget ? 1.0f : 0.02f) << withTarget;
    EXPECT_EQ(follow.followed() != nullptr, withTarget);
  }
}

TEST(SmoothFollow, FindsATargetThatAppearsLater) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  auto& follow = scene.createObject("Camera").addComponent<SmoothFollow>();
  fx.frames(2);
  SceneObject& late = scene.createObject("Truck");
  late.setTag("Target");
  fx.frames(1);
  EXPECT_EQ(follow.followed(), &late.transform());
}

// Target at (10, 2, 30) facing +z: the camera stands 17 m behind, at z = 13.
constexpr float kWallZ = 21;

TEST(SmoothFollow, AvoidingObstaclesComesInFrontOfAWallAndEasesBackOutOnceItIsGone) {
  Chase c(0, 0, true);
  SceneObject& wall = c.box({10, 4, kWallZ}, {30, 8, 0.5f});
  c.run(2);
  const float z = c.camera->transform().position().z;
  EXPECT_GT(z, kWallZ + 0.25f) << "on the target's side of the wall";
  EXPECT_LT(c.horizontalDistance(), 9);
  EXPECT_TRUE(c.seesTarget());
  // It still looks at the target, from the same side.
  const Vec3 toTarget = glm::normalize(c.target->transform().position() - c.camera->transform().position());
  EXPECT_NEAR(math::angle(c.camera->transform().forward(), toTarget), 0, 0.1);

  wall.setActive(false);
  float last = c.horizontalDistance();
  for (int i = 0; i < 300; ++i) {
    c.run(1);
    const float d = c.horizontalDistance();
    ASSERT_GE(d, last - 1e-4f) << "frame " << i;
    ASSERT_LT(d - last, 0.5f) << "no jump back out, frame " << i;
    last = d;
  }
  EXPECT_NEAR(last, 17, 1e-3);
}

// Walls across the way behind a vehicle facing +z (its pivot 0.8 m above the ground at 1.2): the
// camera stays on the vehicle's side of anything taller than the vehicle's middle, however much
// of the vehicle it could see over it, and looks over anything lower at its usual distance.
TEST(SmoothFollow, AvoidingObstaclesStaysOnTheVehiclesSideOfAWallBehindIt) {
  struct Case {
    const char* what;
    float z, height;  // the wall's middle and its height above the ground
    bool keepsDistance;
  } cases[] = {
      {"a site wall the vehicle has backed up against", 27, 2.4f, false},
      {"a site wall that the sight line passes over", 18, 2.4f, false},
      {"a wall lower than the camera's place but taller than the vehicle", 14, 4, false},
      {"a road barrier", 25, 0.9f, true},
      {"a barrier block", 18, 1.2f, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Chase c(0, 0, true);
    c.box({10, 1.2f + k.height / 2, k.z}, {40, k.height, 1});
    const float face = k.z + 0.5f;
    for (int i = 0; i < 240; ++i) {
      c.run(1);
      const Vec3 camera = c.camera->transform().position();
      if (!k.keepsDistance) {
        ASSERT_GT(camera.z, face + 0.35f) << "frame " << i;
      }
      ASSERT_TRUE(c.seesTarget()) << "frame " << i;
    }
    if (k.keepsDistance) {
      EXPECT_NEAR(c.horizontalDistance(), 17, 1e-3);
    }
    // It still looks at the vehicle, from above.
    const Vec3 toTarget = glm::normalize(c.target->transform().position() - c.camera->transform().position());
    EXPECT_NEAR(math::angle(c.camera->transform().forward(), toTarget), 0, 0.1);
    EXPECT_GT(c.camera->transform().position().y, 2 + 4);
  }
}

// A vehicle that drives along a wall 1.6 m to its left and turns away from it: the camera swings
// round towards the wall side as it follows the heading, and stays on the vehicle's side.
TEST(SmoothFollow, AvoidingObstaclesStaysOnTheVehiclesSideOfAWallBesideIt) {
  for (float turn : {60.0f, 90.0f, 150.0f, -60.0f, -150.0f}) {
    SCOPED_TRACE(turn);
    Chase c(0, 0, true);
    constexpr float kWallX = 10 - 1.6f - 0.25f;  // its face towards the vehicle at x = 8.4
    c.box({kWallX, 3, 30}, {0.5f, 6, 80});
    c.run(30);
    ASSERT_NEAR(c.horizontalDistance(), 17, 1e-3);
    c.target->transform().setEulerAngles({0, turn, 0});
    for (int i = 0; i < 300; ++i) {
      c.run(1);
      ASSERT_GT(c.camera->transform().position().x, kWallX + 0.25f + 0.35f) << "frame " << i;
      ASSERT_TRUE(c.seesTarget()) << "frame " << i;
    }
  }
}

// The site dumper (a moving body: its chassis and the raised bed) parked across the place behind
// the vehicle, with the camera still low as it is when the race starts: the camera never stands
// inside it, and once it has risen above it, it keeps its distance and looks over it.
TEST(SmoothFollow, AvoidingObstaclesNeverStandsInsideTheDumper) {
  Chase c(0, 0, true);
  c.camera->transform().setPosition({10, 2.5f, 13});
  SceneObject& dumper = c.box({10, 1.9f, 14}, {6.5f, 1.4f, 2.6f}, "", false, true);
  c.box({10, 3.4f, 14}, {4.4f, 1.6f, 3.2f}, "TruckSand", false, false, &dumper);  // the bed, up to 4.2
  auto inside = [](const Vec3& p) {
    const bool chassis = std::abs(p.x - 10) < 3.25f && std::abs(p.z - 14) < 1.3f && p.y < 2.6f;
    const bool bed = std::abs(p.x - 10) < 2.2f && std::abs(p.z - 14) < 1.6f && p.y > 2.6f && p.y < 4.2f;
    return chassis || bed;
  };
  bool wasNear = false;
  for (int i = 0; i < 600; ++i) {
    c.run(1);
    const Vec3 camera = c.camera->transform().position();
    ASSERT_FALSE(inside(camera)) << "frame " << i << " at " << camera.x << " " << camera.y << " " << camera.z;
    wasNear = wasNear || c.horizontalDistance() < 16;
  }
  EXPECT_TRUE(wasNear) << "the dumper held the camera's place at first";
  EXPECT_NEAR(c.horizontalDistance(), 17, 1e-3);
}

TEST(SmoothFollow, AvoidingObstaclesLooksPastTheGroundTriggersMovingBodiesAndTheTargetItself) {
  struct Case {
    const char* what;
    bool avoid;
    Vec3 position, size;
    const char* tag;
    bool trigger, moving, onTarget;
  } cases[] = {
      {"nothing in the way", true, {10, -50, 30}, {1, 1, 1}, "", false, false, false},
      {"a wall, not avoided", false, {10, 4, kWallZ}, {30, 8, 0.5f}, "", false, false, false},
      {"a trigger volume", true, {10, 4, kWallZ}, {30, 8, 4}, "", true, false, false},
      // Ground that rises behind the target up into the sight line.
      {"ground tagged Terrain", true, {10, 0, 15}, {40, 9, 20}, "Terrain", false, false, false},
      {"a road surface tagged Circuit", true, {10, 0, 15}, {40, 9, 20}, "Circuit", false, false, false},
      {"a moving body", true, {10, 4, kWallZ}, {3, 3, 5}, "", false, true, false},
      {"a part of the target", true, {10, 4, 25}, {3, 4, 2}, "", false, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Chase c(0, 0, k.avoid);
    c.box(k.position, k.size, k.tag, k.trigger, k.moving, k.onTarget ? c.target : nullptr);
    for (int i = 0; i < 60; ++i) {
      c.run(1);
      ASSERT_NEAR(c.horizontalDistance(), 17, 1e-3) << "frame " << i;
    }
  }
}

// Two frames at rest, then the turn of the third, as a share of the heading still to go.
float shareTurnedPerSecond(float targetSpeed, float slowDamping) {
  Chase c(90, 30);
  c.follow->slowRotationDamping = slowDamping;
  const float dt = 1.0f / 60;
  auto step = [&] {
    c.target->transform().translate(c.target->transform().forward() * targetSpeed * dt, Space::World);
    c.fx.engine().frame(dt);
  };
  step();
  step();
  const float before = c.heading();
  step();
  return math::deltaAngle(before, c.heading()) / math::deltaAngle(before, 90) / dt;
}

TEST(SmoothFollow, SwingsRoundFasterTheSlowerTheTargetMoves) {
  struct Case {
    float speed, slowDamping, expected;
  } cases[] = {
      {0, 12, 12},      // at rest: the slow rate
      {4, 12, 8},       // half way to slowTurnSpeed (8 m/s)
      {8, 12, 4},       // from there on the plain rate
      {30, 12, 4},
      {0, 4, 4},        // the plain follow: speed does not matter
  };
  for (const Case& k : cases) EXPECT_NEAR(shareTurnedPerSecond(k.speed, k.slowDamping), k.expected, 0.05f) << k.speed << " " << k.slowDamping;
}

// The target (facing +z, no body: its speed comes from its moves) drives at `speed` metres per
// second, below 0 backwards, for each leg in turn.
struct Leg {
  float speed, seconds;
};

TEST(SmoothFollow, LooksBackWhileTheTargetReversesAndAheadAgainOnceItDrivesOn) {
  struct Case {
    const char* what;
    std::vector<Leg> legs;
    bool looksBack;
  } cases[] = {
      {"backing up", {{-3, 3}}, true},
      {"backing up, then standing", {{-3, 2}, {0, 3}}, true},
      {"a roll back after a stop", {{-0.8f, 3}}, false},
      {"a short shunt back", {{-3, 0.4f}, {0, 3}}, false},
      {"two short shunts with a stop between", {{-3, 0.4f}, {0, 0.2f}, {-3, 0.4f}, {0, 2}}, false},
      {"backing up, then driving on", {{-3, 3}, {4, 3}}, false},
      {"backing up, then a short move forward", {{-3, 3}, {4, 0.3f}, {0, 2}}, true},
  };
  const float dt = 1.0f / 60;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Chase c(0, 0);
    c.run(2);
    float lastHeading = c.heading();
    for (const Leg& leg : k.legs) {
      for (int i = 0; i < std::lround(leg.seconds / dt); ++i) {
        c.target->transform().translate({0, 0, leg.speed * dt}, Space::World);
        c.run(1);
        // A smooth turn: never more than 8 degrees in a frame.
        ASSERT_LT(std::abs(math::deltaAngle(lastHeading, c.heading())), 8) << "frame " << i;
        lastHeading = c.heading();
        ASSERT_NEAR(c.horizontalDistance(), 17, 1e-3);
      }
    }
    EXPECT_EQ(c.follow->looksBack(), k.looksBack);
    // In front of the target looking back at it, or behind it looking ahead.
    const float ahead = c.camera->transform().position().z - c.target->transform().position().z;
    EXPECT_NEAR(ahead, k.looksBack ? 17 : -17, 0.5f);
    EXPECT_NEAR(std::abs(math::deltaAngle(0, c.heading())), k.looksBack ? 180 : 0, 3);
  }
}

// The half turn is short: a second after the look back sets in (half a second of backing up),
// the camera is round in front.
TEST(SmoothFollow, TurnsToLookBackWithinASecond) {
  Chase c(0, 0);
  c.run(2);
  const float dt = 1.0f / 60;
  float turnedAt = -1;
  for (int i = 0; i < 240 && turnedAt < 0; ++i) {
    c.target->transform().translate({0, 0, -3 * dt}, Space::World);
    c.run(1);
    if (std::abs(math::deltaAngle(0, c.heading())) > 170) turnedAt = (i + 1) * dt;
  }
  EXPECT_GT(turnedAt, 0.5f);
  EXPECT_LT(turnedAt, 1.5f);
}

}  // namespace
}  // namespace wr
