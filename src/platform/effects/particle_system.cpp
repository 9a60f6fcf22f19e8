#include "platform/effects/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/component_registry.h"
#include "platform/time.h"
#include "platform/transform.h"

namespace wr {

namespace {
constexpr float kGravity = 9.81f;
// Caps one frame's emission so that a long hitch does not dump thousands of particles at once.
constexpr int kMaxEmitPerFrame = 200;
}  // namespace

float ParticleSystem::alphaOf(const Particle& p) const {
  if (lifetime <= 0) return 0;
  return color.a * math::clamp01(1 - p.age / lifetime);
}

Vec3 ParticleSystem::launchVelocity() {
  auto next = [this] {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return float(rng_ & 0xFFFFFF) / float(0xFFFFFF);
  };
  // A direction inside the cone: tilt off forward by up to `spread`, at a random bearing.
  const float tilt = std::clamp(spread, 0.0f, 180.0f) * math::kDegToRad * next();
  const float bearing = 2 * math::kPi * next();
  const Vec3 local{std::sin(tilt) * std::cos(bearing), std::sin(tilt) * std::sin(bearing), std::cos(tilt)};
  return transform().transformDirection(local) * startSpeed;
}

void ParticleSystem::emit(int count) { emitAt(count, transform().position()); }

void ParticleSystem::emitAt(int count, const Vec3& at) {
  const int cap = std::max(0, maxParticles);
  for (int i = 0; i < count && cap > 0; ++i) {
    if (int(particles_.size()) >= cap) particles_.erase(particles_.begin());
    particles_.push_back(Particle{at, launchVelocity(), 0});
  }
}

void ParticleSystem::frameTick() {
  const float dt = time().deltaTime;
  if (dt <= 0) return;
  const Vec3 g{0, -kGravity * gravity, 0};
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [this](const Particle& p) { return p.age >= lifetime; });
  if (!emissionEnabled || emissionRate <= 0) {
    emitCarry_ = 0;
    return;
  }
  emitCarry_ += emissionRate * dt;
  const int n = std::min(int(emitCarry_), kMaxEmitPerFrame);
  emitCarry_ = std::min(emitCarry_ - float(n), 1.0f);
  emit(n);
}

void ParticleSystem::describe(ComponentFields<ParticleSystem>& f) {
  f.field("startSpeed", &ParticleSystem::startSpeed)
      .field("emissionRate", &ParticleSystem::emissionRate)
      .field("lifetime", &ParticleSystem::lifetime)
      .field("startSize", &ParticleSystem::startSize)
      .field("gravity", &ParticleSystem::gravity)
      .field("color", &ParticleSystem::color)
      .field("emissionEnabled", &ParticleSystem::emissionEnabled)
      .field("spread", &ParticleSystem::spread)
      .field("maxParticles", &ParticleSystem::maxParticles);
  f.inspectValue("particleCount", [](const ParticleSystem& p) { return p.particles().size(); });
}

}  // namespace wr
