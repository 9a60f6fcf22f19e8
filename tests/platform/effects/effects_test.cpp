// Tyre smoke, skid sound and trails of a wheel; particles of a small emitter.
#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/effects/engine_sound.h"
#include "platform/effects/particle_system.h"
#include "platform/effects/wheel_effects.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

class WheelEffectsTest : public ::testing::Test {
 protected:
  WheelEffectsTest() : scene(fx.emptyScene()) {
    SceneObject& wheelObj = scene.createObject("Wheel");
    skid = &wheelObj.addComponent<AudioSource>();
    skid->clip = AudioClip::named("skid");
    skid->loop = true;
    smoke = &wheelObj.addComponent<ParticleSystem>();
    smoke->emissionEnabled = false;
    wheel = &wheelObj.addComponent<WheelEffects>();
    wheel->skidSource = skid;
    wheel->smoke = smoke;
    wheel->groundOffset = 0.5f;
    wheelObj.transform().setPosition({0, 0.5f, 0});
  }
  ~WheelEffectsTest() override { AudioMixer::global().stopAll(); }
  test::EngineFixture fx;
  Scene& scene;
  AudioSource* skid;
  ParticleSystem* smoke;
  WheelEffects* wheel;
};

TEST_F(WheelEffectsTest, SmokeStartsOneTrailAlongTheGroundAndAnEndedTrailGoesTenSecondsLater) {
  wheel->EmitTyreSmoke();
  EXPECT_TRUE(wheel->skidding());
  EXPECT_EQ(smoke->particles().size(), 1u);
  EXPECT_FLOAT_EQ(smoke->particles()[0].position.y, 0);  // at the tyre's contact
  for (int i = 1; i <= 10; ++i) {
    scene.find("Wheel")->transform().setPosition({0, 0.5f, 0.5f * i});
    wheel->EmitTyreSmoke();  // puffs while skidding continue the same trail
  }
  EXPECT_EQ(wheel->smokePuffs(), 11);
  ASSERT_EQ(wheel->trails().size(), 1u);
  EXPECT_EQ(wheel->trails()[0].points.size(), 11u);
  EXPECT_FLOAT_EQ(wheel->trails()[0].points.back().z, 5);

  wheel->EndSkidTrail();
  EXPECT_FALSE(wheel->skidding());
  wheel->EndSkidTrail();  // nothing more to end
  wheel->EmitTyreSmoke();  // a new skid lays a second trail beside the ended one
  ASSERT_EQ(wheel->trails().size(), 2u);
  wheel->EndSkidTrail();

  fx.engine().setTimeScale(0);  // trails wait in game time
  fx.runReal(12);
  EXPECT_EQ(wheel->trails().size(), 2u);
  fx.engine().setTimeScale(1);
  fx.runReal(9.8);
  EXPECT_EQ(wheel->trails().size(), 2u);
  fx.runReal(0.3);
  EXPECT_TRUE(wheel->trails().empty());
}

TEST_F(WheelEffectsTest, TheSkidSoundPlaysThroughItsSourceAndAWheelWithoutOneStillReportsIt) {
  fx.frames(1);
  EXPECT_FALSE(wheel->PlayingAudio());
  wheel->PlayAudio();
  EXPECT_TRUE(wheel->PlayingAudio());
  EXPECT_TRUE(skid->isPlaying());
  wheel->StopAudio();
  EXPECT_FALSE(wheel->PlayingAudio());
  EXPECT_FALSE(skid->isPlaying());

  wheel->skidSource = nullptr;
  wheel->PlayAudio();
  EXPECT_TRUE(wheel->PlayingAudio());
  scene.find("Wheel")->setActive(false);  // a hidden wheel stops its sound and leaves its trail
  EXPECT_FALSE(wheel->PlayingAudio());
}

TEST(Particles, EmitAtTheirRateFallWithGravityAndDieAtTheEndOfTheirLife) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& nozzle = scene.createObject("Nozzle");
  nozzle.transform().setPosition({0, 2, 0});
  auto& p = nozzle.addComponent<ParticleSystem>();
  p.emissionRate = 60;
  p.lifetime = 1;
  p.startSpeed = 10;
  p.spread = 0;
  p.color.a = 0.8f;

  fx.runReal(0.5);  // 30 frames at 60 per second: one particle a frame
  EXPECT_NEAR(double(p.particles().size()), 30, 1);
  // The oldest has flown forward along +Z and fallen below its straight line.
  const auto& oldest = p.particles().front();
  EXPECT_GT(oldest.position.z, 3);
  EXPECT_LT(oldest.position.y, 2);
  EXPECT_NEAR(p.alphaOf(oldest), 0.8f * (1 - oldest.age), 1e-5f);
  EXPECT_LT(oldest.velocity.y, 0);

  fx.runReal(1.0);  // in steady state: one lifetime's worth
  EXPECT_NEAR(double(p.particles().size()), 60, 2);
  for (const auto& q : p.particles()) EXPECT_LT(q.age, 1.0f);

  p.emissionEnabled = false;
  fx.runReal(1.1);
  EXPECT_TRUE(p.particles().empty());

  p.maxParticles = 10;
  p.emit(25);  // a burst beyond the cap keeps the newest
  EXPECT_EQ(p.particles().size(), 10u);
}

struct FakeDriveModel : Component, EngineRevsSource {
  float revs = 0, accel = 0;
  float engineRevs() const override { return revs; }
  float acceleratorInput() const override { return accel; }
};

TEST(EngineNote, PitchFollowsTheRevsAndVolumeTheAcceleratorOfTheVehicleAbove) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& car = scene.createObject("Car");
  auto& drive = car.addComponent<FakeDriveModel>();
  SceneObject& engineObj = scene.createObject("Engine", &car);
  auto& src = engineObj.addComponent<AudioSource>();
  auto& note = engineObj.addComponent<EngineSound>();
  fx.frames(1);
  EXPECT_EQ(src.clip, AudioClip::named("engine"));
  EXPECT_TRUE(src.loop);
  EXPECT_TRUE(src.isPlaying());
  EXPECT_FLOAT_EQ(src.pitch, note.idlePitch);

  struct Case {
    float revs, accel, pitch, volume;
  } cases[] = {
      {0.5f, 1, 1.4f, 0.9f},
      {1, 0, 2.2f, 0.35f},
      {3, -1, 2.2f, 0.9f},  // past the top, and reversing: held at the ends
      {NAN, 0.5f, 0.6f, 0.625f},
  };
  for (const Case& c : cases) {
    drive.revs = c.revs;
    drive.accel = c.accel;
    fx.frames(1);
    EXPECT_NEAR(src.pitch, c.pitch, 1e-5f) << c.revs;
    EXPECT_NEAR(src.volume, c.volume, 1e-5f) << c.accel;
  }
  AudioMixer::global().stopAll();
}

}  // namespace
}  // namespace wr
