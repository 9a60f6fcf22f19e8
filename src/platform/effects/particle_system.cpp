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

float ParticleSystem::sizeOf(const Particle& p) const {
  const float life = lifetime > 0 ? math::clamp01(p.age / lifetime) : 0;
  return std::max(0.0f, startSize * (1 + (sizeGrowth - 1) * life));
}

float ParticleSystem::nextRandom() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return float(rng_ & 0xFFFFFF) / float(0xFFFFFF);
}

Vec3 ParticleSystem::launchVelocity(const Vec3& direction, float speed) {
  // A direction inside the cone: tilt off the axis by up to `spread`, at a random bearing.
  const float tilt = std::clamp(spread, 0.0f, 180.0f) * math::kDegToRad * nextRandom();
  const float bearing = 2 * math::kPi * nextRandom();
  const float len = glm::length(direction);
  const Vec3 axis = len > 1e-6f ? direction / len : math::kUp;
  // Any two directions square to the axis and to each other span the cone's bearings.
  const Vec3 helper = std::abs(axis.y) < 0.9f ? math::kUp : Vec3(1, 0, 0);
  const Vec3 side = glm::normalize(glm::cross(helper, axis));
  const Vec3 up = glm::cross(axis, side);
  const Vec3 d = axis * std::cos(tilt) + (side * std::cos(bearing) + up * std::sin(bearing)) * std::sin(tilt);
  return d * speed;
}

void ParticleSystem::emit(int count) { emitAt(count, transform().position()); }

void ParticleSystem::emitAt(int count, const Vec3& at) { emitAt(count, at, transform().forward(), startSpeed); }

void ParticleSystem::emitAt(int count, const Vec3& at, const Vec3& direction, float speed) {
  const int cap = std::max(0, maxParticles);
  if (particles_.capacity() < std::size_t(cap)) particles_.reserve(std::size_t(cap));  // cap raised after begin
  if (cap <= 0 || count <= 0) return;
  // The oldest that the new ones push out leave at once, not one shift of the whole list each.
  const int overflow = std::min(int(particles_.size()) + count - cap, int(particles_.size()));
  if (overflow > 0) particles_.erase(particles_.begin(), particles_.begin() + overflow);
  for (int i = 0; i < count; ++i) {
    if (int(particles_.size()) >= cap) particles_.erase(particles_.begin());  // a burst beyond the cap
    particles_.push_back(Particle{at, launchVelocity(direction, speed), 0, at});
  }
}

// Room for the most there can be, once: a running emitter then costs the heap nothing.
void ParticleSystem::begin() { particles_.reserve(std::size_t(std::max(0, maxParticles))); }

void ParticleSystem::frameTick() {
  const float dt = time().deltaTime;
  if (dt <= 0) return;
  const Vec3 g{0, -kGravity * gravity, 0};
  const float damping = 1 / (1 + std::max(0.0f, drag) * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + g * dt) * damping;
    p.previous = p.position;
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
  // Spread over the frame as if born one by one: a fast jet otherwise leaves in clumps, one a
  // frame, that fly on as a string of beads.
  const Vec3 at = transform().position();
  for (int i = 0; i < n; ++i) {
    emitAt(1, at);
    Particle& p = particles_.back();
    const float since = dt * (float(n - i) - 0.5f) / float(n);
    p.position += p.velocity * since;
    p.age = since;
  }
}

void ParticleSystem::describe(ComponentFields<ParticleSystem>& f) {
  f.field("startSpeed", &ParticleSystem::startSpeed)
      .field("emissionRate", &ParticleSystem::emissionRate)
      .field("lifetime", &ParticleSystem::lifetime)
      .field("startSize", &ParticleSystem::startSize)
      .field("sizeGrowth", &ParticleSystem::sizeGrowth)
      .field("gravity", &ParticleSystem::gravity)
      .field("drag", &ParticleSystem::drag)
      .field("color", &ParticleSystem::color)
      .field("emissionEnabled", &ParticleSystem::emissionEnabled)
      .field("spread", &ParticleSystem::spread)
      .field("maxParticles", &ParticleSystem::maxParticles);
  f.inspectValue("particleCount", [](const ParticleSystem& p) { return p.particles().size(); });
}

}  // namespace wr
