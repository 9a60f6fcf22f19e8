// Tyre smoke, skid sound and trails of a wheel; particles of a small emitter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/effects/engine_sound.h"
#include "platform/effects/particle_system.h"
#include "platform/effects/water_impact.h"
#include "platform/physics/rigid_body.h"
#include "platform/platform_components.h"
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

// A long skid runs on in a new trail that starts where the full one ends, and a wheel keeps its
// few newest trails: the marks stay continuous and the storage stays what it was made with.
TEST_F(WheelEffectsTest, ALongSkidRunsOnInANewTrailAndTheOldestTrailsGiveWay) {
  const float step = WheelEffects::kTrailSpacing * 1.5f;
  const int perTrail = WheelEffects::kMaxTrailPoints;
  SceneObject& w = *scene.find("Wheel");
  for (int i = 0; i < perTrail + 5; ++i) {
    w.transform().setPosition({0, 0.5f, step * float(i)});
    wheel->EmitTyreSmoke();
  }
  ASSERT_EQ(wheel->trails().size(), 2u);
  const auto& full = wheel->trails()[0].points;
  const auto& next = wheel->trails()[1].points;
  EXPECT_EQ(full.size(), std::size_t(perTrail));
  EXPECT_GE(wheel->trails()[0].removeIn, 0) << "the full trail is ended";
  EXPECT_EQ(next.front(), full.back()) << "the next trail starts where the full one ends";
  EXPECT_EQ(next.size(), 6u);

  // Many short skids: only the newest few stay, the newest last.
  for (int skid = 0; skid < 3 * WheelEffects::kMaxTrails; ++skid) {
    w.transform().setPosition({float(skid), 0.5f, 0});
    wheel->EmitTyreSmoke();
    wheel->EndSkidTrail();
  }
  ASSERT_EQ(wheel->trails().size(), std::size_t(WheelEffects::kMaxTrails));
  EXPECT_FLOAT_EQ(wheel->trails().back().points.front().x, float(3 * WheelEffects::kMaxTrails - 1));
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
  p.emitAt(4, {1, 0, 0});
  p.emitAt(8, {2, 0, 0});  // pushes out the two oldest
  ASSERT_EQ(p.particles().size(), 10u);
  EXPECT_EQ(p.particles()[0].position.x, 1);
  EXPECT_EQ(p.particles()[1].position.x, 1);
  EXPECT_EQ(p.particles()[2].position.x, 2);
  p.emit(25);  // a burst beyond the cap keeps the newest
  EXPECT_EQ(p.particles().size(), 10u);
}

TEST(Particles, GrowSlowWithDragAndLeaveAlongAGivenDirection) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  auto& p = scene.createObject("Puffs").addComponent<ParticleSystem>();
  p.emissionEnabled = false;
  p.gravity = 0;
  p.spread = 0;
  p.lifetime = 2;
  p.startSize = 0.5f;
  p.sizeGrowth = 3;
  p.drag = 2;
  p.emitAt(1, {1, 0, 0}, {0, 2, 0}, 4);  // straight up at 4 m/s, whatever the object's forward
  EXPECT_FLOAT_EQ(p.sizeOf(p.particles()[0]), 0.5f);
  EXPECT_NEAR(p.particles()[0].velocity.y, 4, 1e-5f);
  EXPECT_NEAR(glm::length(Vec3(p.particles()[0].velocity.x, 0, p.particles()[0].velocity.z)), 0, 1e-5f);
  fx.runReal(1.0);
  const auto& q = p.particles()[0];
  EXPECT_NEAR(p.sizeOf(q), 0.5f * 2, 0.03f);  // half its life: half-way to three times its size
  // 60 frames of v <- v / (1 + 2 dt): about e^-2 of the start speed is left.
  EXPECT_NEAR(q.velocity.y, 4 * std::pow(1 / (1 + 2 / 60.0f), 60), 1e-3f);
  EXPECT_NEAR(q.position.x, 1, 1e-5f);
  EXPECT_NEAR(q.position.y - q.previous.y, q.velocity.y / 60, 1e-4f) << "previous is where the last step began";
}

TEST(Particles, AFastJetLeavesAnEvenStreamNotAClumpEachFrame) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  auto& jet = scene.createObject("Nozzle").addComponent<ParticleSystem>();
  jet.startSpeed = 20;
  jet.emissionRate = 600;  // ten a frame at 60 frames per second
  jet.spread = 0;
  jet.gravity = 0;
  jet.lifetime = 0.5f;
  fx.runReal(0.3);
  std::vector<float> along;
  for (const auto& p : jet.particles()) along.push_back(p.position.z);
  std::sort(along.begin(), along.end());
  ASSERT_GT(along.size(), 100u);
  float widest = 0;
  for (std::size_t i = 1; i < along.size(); ++i) widest = std::max(widest, along[i] - along[i - 1]);
  // One particle every 20/600 m; a frame's clump would leave gaps of 20/60 m.
  EXPECT_LT(widest, 2 * 20.0f / 600) << "the jet flies as a string of beads";
  EXPECT_LT(along.front(), 20.0f / 60) << "the newest particles start at the nozzle";
}

TEST_F(WheelEffectsTest, AWheelWithoutASmokeEmitterPuffsThroughOneOfItsOwn) {
  SceneObject& bare = scene.createObject("BareWheel");
  bare.transform().setPosition({3, 0.4f, 0});
  auto& w = bare.addComponent<WheelEffects>();
  ASSERT_NE(w.smoke, nullptr);
  EXPECT_EQ(w.smoke, bare.getComponent<ParticleSystem>());
  w.EmitTyreSmoke();
  w.EmitTyreSmoke();
  ASSERT_EQ(w.smoke->particles().size(), 2u);
  EXPECT_GT(w.smoke->particles()[0].velocity.y, 0) << "tyre smoke rises off the road";
  EXPECT_EQ(smoke->particles().size(), 0u) << "the other wheel's emitter is its own";
  // A wheel that was given one keeps it.
  EXPECT_EQ(wheel->smoke, smoke);
}

// A jet pointed 30 degrees down from 2 m up lands about 2.4 m ahead, after crossing a trigger volume.
const char* kWaterScene = R"({"name": "Water", "objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
  {"name": "Zone", "position": [0, 1.3, 1], "components": [{"type": "BoxCollider", "size": [4, 1, 1], "isTrigger": true}]},
  {"name": "Nozzle", "position": [0, 2, 0], "rotation": [30, 0, 0], "components": [
    {"type": "ParticleSystem", "startSpeed": 8, "emissionRate": 120, "lifetime": 3, "spread": 0, "gravity": 1}]},
  {"name": "Splash", "components": [
    {"type": "ParticleSystem", "emissionEnabled": false, "lifetime": 0.5, "spread": 20, "gravity": 1},
    {"type": "WaterImpact", "jets": ["Nozzle"], "splash": "Splash", "dropletsPerImpact": 3}]}
]})";

TEST(WaterImpact, DropsEndWhereTheyHitAndThrowASplashUpOffTheSurface) {
  test::EngineFixture fx;
  registerPlatformComponents();
  Scene& scene = fx.sceneFromText(kWaterScene);
  auto& jet = *scene.find("Nozzle")->getComponent<ParticleSystem>();
  auto& splash = *scene.find("Splash")->getComponent<ParticleSystem>();
  auto& impact = *scene.find("Splash")->getComponent<WaterImpact>();
  fx.runReal(2.0);
  ASSERT_GT(impact.impacts(), 100) << "the jet never landed";
  for (const auto& p : jet.particles()) EXPECT_GT(p.position.y, -0.01f) << "a drop went through the ground";
  ASSERT_FALSE(splash.particles().empty());
  // The drops land a few metres ahead (the trigger zone on the way stops none); the droplets
  // start there and fly up.
  float nearest = 1e9f, farthest = 0;
  for (const auto& p : splash.particles()) {
    nearest = std::min(nearest, p.position.z);
    farthest = std::max(farthest, p.position.z);
  }
  EXPECT_GT(nearest, 1.8f);
  EXPECT_LT(farthest, 4.0f);
  int rising = 0;
  for (const auto& p : splash.particles()) rising += p.age < 0.05f && p.velocity.y > 0;
  EXPECT_GT(rising, 0);
  EXPECT_EQ(splash.particles().size() % 3, 0u) << "three droplets per landed drop";
}

TEST(WaterImpact, TheJetPushesALooseBodyAndWithoutASplashOnlyEndsTheDrops) {
  test::EngineFixture fx;
  registerPlatformComponents();
  Scene& scene = fx.sceneFromText(R"({"name": "Push", "objects": [
    {"name": "Nozzle", "position": [0, 1, 0], "components": [
      {"type": "ParticleSystem", "startSpeed": 15, "emissionRate": 300, "lifetime": 2, "spread": 0, "gravity": 0}]},
    {"name": "Crate", "position": [0, 1, 4], "components": [
      {"type": "RigidBody", "mass": 2, "useGravity": false}, {"type": "BoxCollider", "size": [1, 1, 1]}]},
    {"name": "Hits", "components": [{"type": "WaterImpact", "jets": ["Nozzle"], "dropMass": 0.01}]}
  ]})");
  auto& crate = *scene.find("Crate")->getComponent<RigidBody>();
  fx.runReal(1.0);
  EXPECT_GT(scene.find("Hits")->getComponent<WaterImpact>()->impacts(), 100);
  EXPECT_GT(crate.velocity().z, 0.2f) << "the water does not push the crate along the jet";
  for (const auto& p : scene.find("Nozzle")->getComponent<ParticleSystem>()->particles())
    EXPECT_LT(p.position.z, scene.find("Crate")->transform().position().z) << "a drop flew through the crate";
}

struct FakeDriveModel : Component, EngineRevsSource {
  float revs = 0, accel = 0;
  float engineRevs() const override { return revs; }
  float acceleratorInput() const override { return accel; }
};

TEST(EngineNote, TheTwoBandsAroundTheRevsCrossfadeEachPitchedToThemAndTheVolumeFollowsTheAccelerator) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& car = scene.createObject("Car");
  auto& drive = car.addComponent<FakeDriveModel>();
  SceneObject& engineObj = scene.createObject("Engine", &car);
  std::vector<AudioSource*> bands;
  for (int i = 0; i < 4; ++i) bands.push_back(&engineObj.addComponent<AudioSource>());
  auto& note = engineObj.addComponent<EngineSound>();  // bands at 720, 1440, 2400, 3600 rpm; revs 0..1 is 720..3800
  fx.frames(1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(bands[i]->clip, AudioClip::named(EngineSound::kBandClips[i]));
    EXPECT_TRUE(bands[i]->loop);
    EXPECT_TRUE(bands[i]->isPlaying()) << i;
  }

  const float half = std::sqrt(0.5f);
  struct Case {
    float revs, accel;
    float weights[4];
    float volume;  // before the weights
  } cases[] = {
      {0, 0, {1, 0, 0, 0}, 0.35f},                   // idle: the idle band alone, at its own pitch
      {1200.0f / 3080, 1, {0, half, half, 0}, 0.9f},  // 1920 rpm, halfway from 1440 to 2400
      {1, 0, {0, 0, 0, 1}, 0.35f},                    // past the last band: that band alone
      {3, -1, {0, 0, 0, 1}, 0.9f},                    // beyond the top and reversing: held at the ends
      {NAN, 0.5f, {1, 0, 0, 0}, 0.625f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.revs);
    drive.revs = c.revs;
    drive.accel = c.accel;
    fx.frames(1);
    const float revs = std::isfinite(c.revs) ? std::clamp(c.revs, 0.0f, 1.0f) : 0;
    const float rpm = 720 + revs * (3800 - 720);
    EXPECT_NEAR(note.rpm(), rpm, 1e-2f);
    float power = 0;
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(note.bandWeight(i), c.weights[i], 1e-4f) << i;
      EXPECT_NEAR(bands[i]->volume, c.volume * c.weights[i], 1e-4f) << i;
      power += note.bandWeight(i) * note.bandWeight(i);
      if (c.weights[i] > 0) {
        EXPECT_NEAR(bands[i]->pitch, rpm / note.bandRpm[i], 1e-4f) << i;
      }
    }
    EXPECT_NEAR(power, 1, 1e-5f);  // equal power: no dip or bump through the crossfade
  }
  AudioMixer::global().stopAll();
}

}  // namespace
}  // namespace wr
