#pragma once
// A simple particle emitter (water jets, smoke): particles leave along the object's forward axis
// at `startSpeed`, fall with gravity and fade over their lifetime. Particles live in world space
// and age in game time, so they stand still while the game is paused. The renderer draws
// particles() as small camera-facing quads of `startSize`, faded by alphaOf().
#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace wr {

class ParticleSystem : public Component {
 public:
  float startSpeed = 5;
  float emissionRate = 60;  // particles per second while emitting
  float lifetime = 1.5f;
  float startSize = 0.2f;
  float gravity = 1;        // multiples of 9.81 m/s^2
  Color color{0.6f, 0.8f, 1, 0.8f};
  bool emissionEnabled = true;
  float spread = 5;          // degrees: half-angle of the cone around forward that particles leave in
  int maxParticles = 2000;   // the oldest give way to new ones beyond this

  struct Particle {
    Vec3 position, velocity;
    float age;
  };
  const std::vector<Particle>& particles() const { return particles_; }
  // Opacity of a particle: the colour's alpha, falling to 0 at the end of its life.
  float alphaOf(const Particle& p) const;
  // A burst of particles now, at `at` (world), or at the object when no point is given.
  void emit(int count);
  void emitAt(int count, const Vec3& at);
  void clear() { particles_.clear(); }
  void frameTick() override;
  static void describe(ComponentFields<ParticleSystem>& f);

 private:
  Vec3 launchVelocity();
  std::vector<Particle> particles_;
  float emitCarry_ = 0;
  std::uint32_t rng_ = 0x2545F491u;  // its own numbers: effects never shift the game's draws
};

}  // namespace wr
