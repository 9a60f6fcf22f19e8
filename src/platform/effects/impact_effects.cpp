#include "platform/effects/impact_effects.h"

#include <algorithm>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/effects/particle_system.h"
#include "platform/math.h"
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
  const BodyBlow blow = body_->lastStepBlow(fullHitMass);
  if (blow.speed < hardHitSpeed) return;
  ++hits_;
  const float strength = std::clamp(blow.speed / fullHitSpeed, 0.2f, 1.0f);
  if (audio_) audio_->playOneShot(AudioClip::named("impact"), strength);
  // From where the two met, thrown off this body's side of it and up.
  if (sparks && blow.speed > sparksAbove)
    sparks->emitAt(sparksPerHit, blow.point, glm::normalize(blow.normal + math::kUp * 0.6f),
                   std::min(blow.speed * 0.4f, 8.0f));
}

void ImpactEffects::describe(ComponentFields<ImpactEffects>& f) {
  f.field("hardHitSpeed", &ImpactEffects::hardHitSpeed)
      .field("fullHitSpeed", &ImpactEffects::fullHitSpeed)
      .field("sparksAbove", &ImpactEffects::sparksAbove)
      .field("sparksPerHit", &ImpactEffects::sparksPerHit)
      .field("fullHitMass", &ImpactEffects::fullHitMass)
      .field("sparks", &ImpactEffects::sparks);
}

}  // namespace wr
