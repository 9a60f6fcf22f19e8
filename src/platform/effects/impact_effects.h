#pragma once
// What a hard hit sounds and looks like: when the body on this object meets something solid
// hard, a knock plays on its audio source, as loud as the hit was hard, and above a speed sparks
// fly from where the two met, out of `sparks`. A hit is measured by how fast the two closed in
// (RigidBody::lastStepBlow), so a vehicle standing still that is run into feels it as much as one
// that runs into a wall, and braking, however hard, is no hit.
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr {

class AudioSource;
class ParticleSystem;
class RigidBody;

class ImpactEffects : public Component {
 public:
  float hardHitSpeed = 3;    // m/s of closing speed that counts as a hit
  float fullHitSpeed = 12;   // m/s of closing speed at which the knock is at full volume
  float sparksAbove = 8;     // m/s of closing speed above which sparks fly
  int sparksPerHit = 40;
  float fullHitMass = 300;   // kg: a lighter body hits in the share of its mass (a cone is no crash)
  ParticleSystem* sparks = nullptr;  // made with the component when not given

  int hits() const { return hits_; }

  void created() override;
  void begin() override;
  void physicsTick() override;
  static void describe(ComponentFields<ImpactEffects>& f);

 private:
  RigidBody* body_ = nullptr;
  AudioSource* audio_ = nullptr;
  int hits_ = 0;
};

}  // namespace wr
