// A body's knock and sparks on a hard hit: driven into a wall, or standing still and run into from
// behind or from the side, it plays the knock, with sparks only above their speed and where the
// two met; a gentle touch, braking as hard as any tyre allows and a stop by code are no hit.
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
  Scene* scene = nullptr;
  RigidBody* body = nullptr;
  ImpactEffects* effects = nullptr;
  explicit Rig(float wallAt = 12) {
    scene = &fx.emptyScene();
    test::box(*scene, "Wall", {0, 1, wallAt}, {20, 2, 1});
    SceneObject& truck = test::box(*scene, "Truck", {0, 1, 0}, {2, 1, 4});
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

TEST(ImpactEffects, AStandingBodyRunIntoFeelsTheHitOfTheOneThatMovedAndAGentleTouchIsNone) {
  struct Case {
    const char* what;
    Vec3 carAt, carVelocity;  // a box half a metre off the truck
    float carMass;
    int hits;
    bool sparks;
  };
  const Case cases[] = {
      {"from behind at 10", {0, 1, -4.5f}, {0, 0, 10}, 900, 1, true},
      {"from the side at 10", {-2.4f, 1, 0}, {10, 0, 0}, 900, 1, true},
      {"from behind at 6", {0, 1, -4.5f}, {0, 0, 6}, 900, 1, false},
      {"touched at 2", {0, 1, -4.5f}, {0, 0, 2}, 900, 0, false},
      {"by something as light as a cone at 18", {0, 1, -4.5f}, {0, 0, 18}, 8, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig(100);
    RigidBody& car = test::body(test::box(*rig.scene, "Car", c.carAt, {1.8f, 1.4f, 4}), c.carMass, false);
    car.setVelocity(c.carVelocity);
    for (int steps = 0; rig.effects->hits() == 0 && steps < 60; ++steps) rig.fx.frames(1, kStep);
    EXPECT_EQ(rig.effects->hits(), c.hits);
    EXPECT_EQ(!rig.effects->sparks->particles().empty(), c.sparks);
    // Sparks fly from the side that was met, not from the truck's front.
    const Vec3 towardsCar = -glm::normalize(c.carVelocity);
    for (const ParticleSystem::Particle& p : rig.effects->sparks->particles())
      EXPECT_GT(glm::dot(p.position - rig.body->transform().position(), towardsCar), 0.5f);
    rig.fx.frames(30, kStep);
    EXPECT_EQ(rig.effects->hits(), c.hits) << "pushed along after the hit is no further one";
  }
}

TEST(ImpactEffects, BrakingAtAFullGOrAStopOutrightByCodeIsNoHit) {
  Rig rig(100);  // beyond the stop
  for (float v = 30; v > 0; v -= 9.81f * kStep) {
    rig.body->setVelocity({0, 0, v});
    rig.fx.frames(1, kStep);
  }
  EXPECT_EQ(rig.effects->hits(), 0);
  // As the mission holds the vehicle where it arrives in a zone.
  rig.body->setVelocity({0, 0, 8});
  rig.fx.frames(5, kStep);
  rig.body->setVelocity({});
  rig.fx.frames(5, kStep);
  EXPECT_EQ(rig.effects->hits(), 0);
}

}  // namespace
}  // namespace wr
