#pragma once
// A simple particle emitter (water jets, splashes, smoke): particles leave along the object's
// forward axis at `startSpeed`, fall with gravity, slow with drag, grow and fade over their
// lifetime. Particles live in world space and age in game time, so they stand still while the
// game is paused. The renderer draws every enabled system's particles() as camera-facing soft
// discs of sizeOf() across, faded by alphaOf().
#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace wr {

class ParticleSystem : public Component {
 public:
  float startSpeed = 5;      // m/s
  float emissionRate = 60;   // particles per second while emitting
  float lifetime = 1.5f;     // game seconds
  float startSize = 0.2f;    // metres across when emitted
  float sizeGrowth = 1;      // size at the end of life, as a multiple of startSize (smoke spreads)
  float gravity = 1;         // multiples of 9.81 m/s^2; negative rises (warm smoke)
  float drag = 0;            // the engine's damping: v <- v / (1 + drag dt)
  Color color{0.6f, 0.8f, 1, 0.8f};
  bool emissionEnabled = true;
  float spread = 5;          // degrees: half-angle of the cone around forward that particles leave in
  int maxParticles = 2000;   // the oldest give way to new ones beyond this

  struct Particle {
    Vec3 position, velocity;
    float age;
    Vec3 previous;  // where the last step started (equals position until the first step)
  };
  const std::vector<Particle>& particles() const { return particles_; }
  // Opacity of a particle: the colour's alpha, falling to 0 at the end of its life.
  float alphaOf(const Particle& p) const;
  // Width of a particle in metres: startSize growing to startSize x sizeGrowth over its life.
  float sizeOf(const Particle& p) const;
  // A burst of particles now, at `at` (world), or at the object when no point is given.
  void emit(int count);
  void emitAt(int count, const Vec3& at);
  // A burst that leaves in the cone of `spread` around `direction` (world) at `speed`.
  void emitAt(int count, const Vec3& at, const Vec3& direction, float speed);
  // Ends the particles for which `ends` says so (a jet's drops that hit something).
  template <class F> void removeIf(F&& ends) { std::erase_if(particles_, ends); }
  void clear() { particles_.clear(); }
  void begin() override;
  void frameTick() override;
  static void describe(ComponentFields<ParticleSystem>& f);

 private:
  Vec3 launchVelocity(const Vec3& direction, float speed);
  float nextRandom();
  std::vector<Particle> particles_;
  float emitCarry_ = 0;
  std::uint32_t rng_ = 0x2545F491u;  // its own numbers: effects never shift the game's draws
};

}  // namespace wr
