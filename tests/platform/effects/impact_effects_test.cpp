// A body's knock and sparks on a hard hit: driven into a wall it plays the knock, with sparks only
// above their speed; braking as hard as any tyre allows is no hit.
#include <gtest/gtest.h>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/effects/impact_effects.h"
#include "platform/effects/particle_system.h"
#include "platform/physics/physics_fixture.h"

namespace wr {
namespace {

using test::kStep;

struct Rig {
  test::EngineFixture fx;
  RigidBody* body = nullptr;
  ImpactEffects* effects = nullptr;
  explicit Rig(float wallAt = 12) {
    Scene& scene = fx.emptyScene();
    test::box(scene, "Wall", {0, 1, wallAt}, {20, 2, 1});
    SceneObject& truck = test::box(scene, "Truck", {0, 1, 0}, {2, 1, 4});
    body = &test::body(truck, 1500, false);
    truck.addComponent<AudioSource>();
    effects = &truck.addComponent<ImpactEffects>();
  }
};

TEST(ImpactEffects, AHitIntoAWallKnocksAndSparksOnlyAboveTheirSpeed) {
  struct Case {
    float speed;
    bool sparks;
  };
  for (const Case c : {Case{5, false}, Case{15, true}}) {
    SCOPED_TRACE(c.speed);
    Rig rig;
    const std::size_t voices = AudioMixer::global().voiceCount();
    rig.body->setVelocity({0, 0, c.speed});
    int steps = 0;
    while (rig.effects->hits() == 0 && ++steps < 150) rig.fx.frames(1, kStep);
    EXPECT_EQ(rig.effects->hits(), 1);
    EXPECT_GT(AudioMixer::global().voiceCount(), voices);  // the knock
    EXPECT_EQ(!rig.effects->sparks->particles().empty(), c.sparks);
    rig.fx.frames(20, kStep);
    EXPECT_EQ(rig.effects->hits(), 1) << "resting against the wall is no further hit";
  }
}

TEST(ImpactEffects, BrakingAtAFullGIsNoHit) {
  Rig rig(100);  // beyond the stop
  for (float v = 30; v > 0; v -= 9.81f * kStep) {
    rig.body->setVelocity({0, 0, v});
    rig.fx.frames(1, kStep);
  }
  EXPECT_EQ(rig.effects->hits(), 0);
}

}  // namespace
}  // namespace wr
