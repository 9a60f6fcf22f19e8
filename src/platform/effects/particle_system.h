#pragma once
// A simple particle emitter (water jets, smoke): particles leave along the object's forward axis
// at `startSpeed`, fall with gravity and fade over their lifetime.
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

  struct Particle {
    Vec3 position, velocity;
    float age;
  };
  const std::vector<Particle>& particles() const { return particles_; }
  void frameTick() override;
  static void describe(ComponentFields<ParticleSystem>& f);

 private:
  std::vector<Particle> particles_;
  float emitCarry_ = 0;
};

}  // namespace wr
