// Scenery movers and vehicle effects: rotation, swing, endless mover, paint, lights, siren.
#include <cmath>

#include "cameras/er_lights.h"
#include "cameras/general_rotation.h"
#include "cameras/moving_object_infinite.h"
#include "cameras/ping_pong_move.h"
#include "cameras/random_material_color.h"
#include "cameras/siren_control.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "support/engine_fixture.h"

namespace wr::test {
namespace {

// Puts movers and vehicle effects on objects of an empty scene, steps the engine by a known time
// and compares the result with a value worked out from that time. The time scale is set to 1 so
// that this time reaches the components unscaled. scene refers to a scene owned by env, so env has
// to be declared, and thereby constructed, before it.
class MoversTest : public ::testing::Test {
 protected:
  MoversTest() : scene(env.emptyScene()) { env.engine().setTimeScale(1); }
  EngineFixture env;
  Scene& scene;
};

TEST_F(MoversTest, GeneralRotationTurnsPerPhysicsTickAndStandsStillAtZero) {
  SceneObject& still = scene.createObject("Still");
  still.addComponent<GeneralRotation>();
  SceneObject& wheel = scene.createObject("Wheel");
  wheel.addComponent<GeneralRotation>().rotationSpeedY = 3;
  env.frames(1, 0.1);  // five physics ticks
  EXPECT_EQ(still.transform().localRotation(), Quat(1, 0, 0, 0));
  // The speed counts degrees per tick, not per second: 5 ticks x 3 = 15.
  EXPECT_NEAR(wheel.transform().localEulerAngles().y, 15.0f, 1e-3f);
}

TEST_F(MoversTest, PingPongSwingsOneUnitAboutTheMidpointAndStaysPutWithoutADirection) {
  SceneObject& swing = scene.createObject("Swing");
  swing.transform().setPosition(Vec3(0, 0, 0));
  swing.addComponent<PingPongMove>().desiredPos = Vec3(10, 0, 0);
  SceneObject& stuck = scene.createObject("Stuck");
  stuck.transform().setPosition(Vec3(3, 1, 2));
  stuck.addComponent<PingPongMove>().desiredPos = Vec3(3, 1, 2);
  for (int i = 0; i < 40; ++i) {
    env.frames(1);
    const float t = static_cast<float>(env.engine().time().time);
    // The midpoint of 0 and 10 is 5, and the swing is 1 to either side however far apart the ends
    // are.
    EXPECT_NEAR(swing.transform().position().x, 5 + std::sin(2 * t), 1e-3f);
    const Vec3 p = stuck.transform().position();
    // Start and goal coincide here, so the direction has length zero. Normalising it would give
    // NaN, which fails this exact comparison.
    EXPECT_TRUE(p == Vec3(3, 1, 2)) << p.x << " " << p.y << " " << p.z;
  }
}

TEST_F(MoversTest, TheEndlessMoverDrivesAlongWorldAxesWhateverItsOrientation) {
  SceneObject& dumper = scene.createObject("SiteDumper");
  dumper.transform().setRotation(math::euler(0, 90, 0));
  auto& body = dumper.addComponent<RigidBody>();
  body.useGravity = false;
  auto& mover = dumper.addComponent<MovingObjectInfinite>();
  env.frames(60);
  // Turned by 90 degrees, the dumper's own forward axis lies along world X, yet it must advance
  // along world Z.
  EXPECT_NEAR(dumper.transform().position().z, 0.1f, 0.01f);
  EXPECT_NEAR(dumper.transform().position().x, 0.0f, 1e-3f);
  mover.speedRight = 1.52f;
  mover.speedMultiplier = 2;
  env.frames(2);
  // The multiplier applies to both directions: 1.52 x 2 = 3.04 sideways and 0.1 x 2 = 0.2 forward.
  EXPECT_NEAR(body.velocity().x, 3.04f, 1e-3f);
  EXPECT_NEAR(body.velocity().z, 0.2f, 1e-3f);
}

TEST_F(MoversTest, RandomPaintIsPerRendererAndNeverReachesFullChannel) {
  // 300 cars give 900 channel values, enough that a full 255 would probably turn up if it could
  // occur.
  std::vector<MeshRenderer*> renderers;
  for (int i = 0; i < 300; ++i) {
    SceneObject& car = scene.createObject("Car" + std::to_string(i));
    renderers.push_back(&car.addComponent<MeshRenderer>());
    car.addComponent<RandomMaterialColor>();
  }
  env.frames(1);
  bool differ = false;
  for (MeshRenderer* r : renderers) {
    const Color c = r->material().color;
    for (float ch : {c.r, c.g, c.b}) EXPECT_LE(std::lround(ch * 255), 254);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    // One renderer that differs from the first is enough; a material shared by all of them would
    // leave this false.
    differ |= !(c == renderers[0]->material().color);
  }
  EXPECT_TRUE(differ);
}

TEST_F(MoversTest, EmergencyLightsWaitThenBlinkOneSecondOnOneSecondOff) {
  SceneObject& now = scene.createObject("Now");
  Light& nowLight = now.addComponent<Light>();
  now.addComponent<ERLights>();
  SceneObject& later = scene.createObject("Later");
  Light& laterLight = later.addComponent<Light>();
  later.addComponent<ERLights>().startTimer = 0.5f;
  env.frames(1, 0.1);
  EXPECT_FLOAT_EQ(nowLight.intensity, 4.0f);  // lit on its first frame
  EXPECT_FLOAT_EQ(laterLight.intensity, 0.0f);
  // 0.6 s have now passed, more than the wait of 0.5 s.
  env.frames(5, 0.1);
  EXPECT_FLOAT_EQ(laterLight.intensity, 4.0f);
  env.frames(6, 0.1);  // now past -1: dark for a second
  EXPECT_FLOAT_EQ(nowLight.intensity, 0.0f);
  // 2.2 s have passed: one second lit, one dark, and lit again.
  env.frames(10, 0.1);
  EXPECT_FLOAT_EQ(nowLight.intensity, 4.0f);
}

TEST_F(MoversTest, TheSirenTogglesBetweenSilentAndTwoTenths) {
  SceneObject& o = scene.createObject("Siren");
  auto& source = o.addComponent<AudioSource>();
  auto& siren = o.addComponent<SirenControl>();
  siren.sirenSound = &source;
  // A volume of 0.1 is neither of the two levels the siren sets, but being above zero it counts as
  // sounding and goes to 0.
  struct Case {
    float before, after;
  } cases[] = {{0.1f, 0.0f}, {0.0f, 0.2f}, {0.2f, 0.0f}};
  for (auto c : cases) {
    source.volume = c.before;
    siren.SirenSoundControl();
    EXPECT_FLOAT_EQ(source.volume, c.after) << c.before;
  }
}

}  // namespace
}  // namespace wr::test
