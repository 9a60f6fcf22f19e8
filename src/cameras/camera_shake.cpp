#include "cameras/camera_shake.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/rigid_body.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace wr {

void CameraShake::begin() { findWatched(); }

void CameraShake::findWatched() {
  if (SceneObject* target = scene().findWithTag("Target")) watched_ = target->getComponent<RigidBody>();
}

void CameraShake::shake(float strength) {
  strength = std::clamp(strength, 0.0f, 1.0f);
  // What is left of the shake going on, against the new one at full length.
  const float left = remaining_ > 0 ? strength_ * remaining_ / duration : 0;
  if (strength <= left) return;
  strength_ = strength;
  remaining_ = duration;
  phase_ = 0;
}

void CameraShake::physicsTick() {
  if (!watched_) findWatched();  // the vehicle may come into the scene after the camera
  if (!watched_) return;
  const float speed = watched_->lastStepBlow(fullHitMass).speed;
  if (speed >= hardHitSpeed) shake((speed - hardHitSpeed) / std::max(0.01f, fullHitSpeed - hardHitSpeed) * 0.7f + 0.3f);
}

// Before the chase camera places the camera this frame: the last frame's shake comes off.
void CameraShake::frameTick() {
  if (applied_ == Vec3(0)) return;
  transform().setPosition(transform().position() - applied_);
  applied_ = Vec3(0);
}

void CameraShake::lateTick() {
  if (remaining_ <= 0) return;
  const float dt = time().deltaTime;
  phase_ += dt;
  remaining_ = std::max(0.0f, remaining_ - dt);
  const float fade = remaining_ / duration;
  const float size = amplitude * strength_ * fade * fade;
  const float turn = 2 * math::kPi * frequency * phase_;
  // Two sines at unrelated rates across the view and up it: a jolt, not a sway.
  applied_ = transform().right() * (size * std::sin(turn)) +
             transform().up() * (size * 0.6f * std::sin(turn * 1.37f + 1));
  transform().setPosition(transform().position() + applied_);
}

void CameraShake::describe(ComponentFields<CameraShake>& f) {
  f.field("hardHitSpeed", &CameraShake::hardHitSpeed)
      .field("fullHitSpeed", &CameraShake::fullHitSpeed)
      .field("fullHitMass", &CameraShake::fullHitMass)
      .field("amplitude", &CameraShake::amplitude)
      .field("duration", &CameraShake::duration)
      .field("frequency", &CameraShake::frequency);
}

}  // namespace wr
