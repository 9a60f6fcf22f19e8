#include "platform/effects/wheel_effects.h"

#include "platform/audio/audio_source.h"
#include "platform/component_registry.h"
#include "platform/effects/particle_system.h"
#include "platform/physics/wheel_collider.h"
#include "platform/time.h"
#include "platform/transform.h"

namespace wr {

Vec3 WheelEffects::contactPoint() const {
  if (const auto* wheel = getComponent<WheelCollider>()) {
    WheelHit hit;
    if (wheel->getGroundHit(hit)) return hit.point;
  }
  return transform().position() - math::kUp * groundOffset;
}

void WheelEffects::created() {
  trails_.reserve(kMaxTrails);
  sparePoints_.reserve(kMaxTrails);
  for (int i = 0; i < kMaxTrails; ++i) {
    sparePoints_.emplace_back();
    sparePoints_.back().reserve(kMaxTrailPoints);
  }
  if (smoke) return;
  // Pale grey puffs that drift up, slow at once and spread as they thin out, left behind in the
  // world as the car drives on. They sit on the wheel's own object: particles live in world space.
  smoke = &object().addComponent<ParticleSystem>();
  smoke->emissionEnabled = false;
  smoke->startSpeed = 1.2f;
  smoke->spread = 80;
  smoke->lifetime = 1.8f;
  smoke->startSize = 0.5f;
  smoke->sizeGrowth = 4;
  smoke->gravity = -0.04f;
  smoke->drag = 2;
  smoke->color = Color{0.82f, 0.82f, 0.8f, 0.35f};
  smoke->maxParticles = 400;
}

void WheelEffects::retire(SkidTrail& t) {
  t.points.clear();
  sparePoints_.push_back(std::move(t.points));
}

void WheelEffects::startTrail() {
  if (int(trails_.size()) >= kMaxTrails) {
    retire(trails_.front());
    trails_.erase(trails_.begin());
  }
  trails_.push_back(SkidTrail{});
  if (!sparePoints_.empty()) {
    trails_.back().points = std::move(sparePoints_.back());
    sparePoints_.pop_back();
  }
}

void WheelEffects::extendTrail() {
  const Vec3 p = contactPoint();
  if (!trails_.back().points.empty() && glm::length(p - trails_.back().points.back()) < kTrailSpacing) return;
  if (int(trails_.back().points.size()) >= kMaxTrailPoints) {
    // A long skid goes on in a new trail that starts where the full one ends, so the mark runs on.
    const Vec3 last = trails_.back().points.back();
    trails_.back().removeIn = kTrailLife;
    startTrail();
    trails_.back().points.push_back(last);
  }
  trails_.back().points.push_back(p);
}

void WheelEffects::EmitTyreSmoke() {
  ++smokePuffs_;
  // Up off the road whichever way the wheel points; the spread fans it out.
  if (smoke) smoke->emitAt(1, contactPoint(), math::kUp, smoke->startSpeed);
  if (!skidding_) {
    skidding_ = true;
    startTrail();
  }
  extendTrail();
}

void WheelEffects::PlayAudio() {
  // The flag follows the request even without a source, so that the drive model's "is any
  // skid sound playing" stays consistent on a silent wheel.
  playingAudio_ = true;
  if (skidSource) skidSource->play();
}

void WheelEffects::StopAudio() {
  playingAudio_ = false;
  if (skidSource) skidSource->stop();
}

void WheelEffects::EndSkidTrail() {
  if (!skidding_) return;
  skidding_ = false;
  trails_.back().removeIn = kTrailLife;
}

void WheelEffects::frameTick() {
  const float dt = time().deltaTime;
  if (skidding_) extendTrail();
  for (SkidTrail& t : trails_)
    if (t.removeIn >= 0) t.removeIn = std::max(0.0f, t.removeIn - dt);
  for (SkidTrail& t : trails_)
    if (t.removeIn == 0) retire(t);
  std::erase_if(trails_, [](const SkidTrail& t) { return t.removeIn == 0; });
}

void WheelEffects::disabled() {
  // A hidden wheel (its car deactivated) leaves its trail behind rather than laying it on.
  EndSkidTrail();
  if (playingAudio_) StopAudio();
}

void WheelEffects::describe(ComponentFields<WheelEffects>& f) {
  f.field("skidSource", &WheelEffects::skidSource).field("smoke", &WheelEffects::smoke).field("groundOffset", &WheelEffects::groundOffset)
      .field("trailWidth", &WheelEffects::trailWidth);
  f.inspect("playingAudio", &WheelEffects::playingAudio_).inspect("skidding", &WheelEffects::skidding_);
  f.inspect("smokePuffs", &WheelEffects::smokePuffs_);
  f.inspectValue("trailCount", [](const WheelEffects& w) { return w.trails().size(); });
}

}  // namespace wr
