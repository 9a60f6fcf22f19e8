#include "platform/effects/impact_effects.h"

#include <algorithm>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/effects/particle_system.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene_object.h"

namespace wr {

void ImpactEffects::begin() {
  body_ = object().getComponent<RigidBody>();
  audio_ = object().getComponent<AudioSource>();
}

void ImpactEffects::created() {
  if (sparks) return;
  // Small hot sparks that fall fast and die in half a second; particles live in world space, so
  // they sit on the vehicle's own object.
  sparks = &object().addComponent<ParticleSystem>();
  sparks->emissionEnabled = false;
  sparks->spread = 45;
  sparks->lifetime = 0.5f;
  sparks->startSize = 0.12f;
  sparks->sizeGrowth = 0.3f;
  sparks->gravity = 1;
  sparks->color = Color{1, 0.75f, 0.3f, 1};
  sparks->maxParticles = 160;
}

void ImpactEffects::physicsTick() {
  if (!body_) return;
  Vec3 v = body_->velocity();
  v.y = 0;  // landing from a bump is no hit
  const Vec3 before = lastVelocity_;
  const bool compare = haveVelocity_;
  lastVelocity_ = v;
  haveVelocity_ = true;
  if (!compare) return;
  const float speedBefore = glm::length(before), lost = speedBefore - glm::length(v);
  if (lost < hardHitSpeed) return;
  ++hits_;
  const float strength = std::clamp(lost / fullHitSpeed, 0.2f, 1.0f);
  if (audio_) audio_->playOneShot(AudioClip::named("impact"), strength);
  if (sparks && speedBefore > sparksAbove) {
    // From the end that met the hit, thrown back and up off it.
    const Vec3 heading = before / speedBefore;
    const Vec3 at = transform().position() + heading * reach;
    sparks->emitAt(sparksPerHit, at, glm::normalize(-heading + math::kUp * 0.6f), std::min(speedBefore * 0.4f, 8.0f));
  }
}

void ImpactEffects::describe(ComponentFields<ImpactEffects>& f) {
  f.field("hardHitSpeed", &ImpactEffects::hardHitSpeed)
      .field("fullHitSpeed", &ImpactEffects::fullHitSpeed)
      .field("sparksAbove", &ImpactEffects::sparksAbove)
      .field("sparksPerHit", &ImpactEffects::sparksPerHit)
      .field("reach", &ImpactEffects::reach)
      .field("sparks", &ImpactEffects::sparks);
}

}  // namespace wr
