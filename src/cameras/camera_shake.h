#pragma once
// A short shake of the race camera when the vehicle it follows hits something hard, or is hit.
// It watches the body of the object tagged "Target": a blow that closes in faster than a speed
// is a hit (RigidBody::lastStepBlow), whichever side moved, and braking never is one. The shake
// is an offset laid on top of wherever the chase camera put the camera in the same frame, and
// taken off again before the chase camera next places it, so the chase camera never sees it.
#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/math.h"

namespace wr {

class RigidBody;

class CameraShake : public Component {
 public:
  float hardHitSpeed = 3;  // m/s of closing speed that counts as a hit
  float fullHitSpeed = 12; // m/s of closing speed at which the shake is at its strongest
  float fullHitMass = 300; // kg: a lighter body hits in the share of its mass (a cone is no crash)
  float amplitude = 0.35f; // metres of offset at the strongest shake
  float duration = 0.4f;   // seconds a shake lasts, fading out
  float frequency = 18;    // shakes per second

  // Starts a shake of this strength (0..1); a weaker one does not cut a stronger one short.
  void shake(float strength);
  bool shaking() const { return remaining_ > 0; }
  Vec3 offset() const { return applied_; }

  void begin() override;
  void physicsTick() override;
  void frameTick() override;
  void lateTick() override;
  static void describe(ComponentFields<CameraShake>& f);

 private:
  void findWatched();
  RigidBody* watched_ = nullptr;
  float strength_ = 0;
  float remaining_ = 0;
  float phase_ = 0;     // seconds into the shake going on
  Vec3 applied_{0};     // the offset on the camera now
};

}  // namespace wr
